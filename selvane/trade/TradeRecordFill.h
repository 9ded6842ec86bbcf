#pragma once
// How the host's order and deal records become the fields of replies and pushes: codes widened, texts read
// within their fields, the dealt average price in thousandths. Window thread.
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "selvane/hostapi/HostTradeRecords.h"

// value x factor rounded to the nearest integer, halves away from zero, kept within int32 (NaN gives 0).
std::int32_t ScaleToInt32(double value, double factor);

// A host text field up to its NUL, never past the field.
template <std::size_t N>
std::wstring HostText(const wchar_t (&field)[N]) {
    return std::wstring(field, wcsnlen(field, N));
}

inline constexpr double kPriceFactor = 1000.0;

// The order fields of an item or reply; the order's error code only where the market shows it.
template <class Market, class Item>
void FillOrderFields(const HostOrderRecord& order, Item& item) {
    item.OrderType = order.OrderType;
    item.OrderSide = order.OrderSide;
    item.Status = order.Status;
    item.StockCode = HostText(order.StockCode);
    item.StockName = HostText(order.StockName);
    item.Price = order.Price;
    item.Qty = order.Qty;
    item.DealtQty = order.DealtQty;
    item.DealtAvgPrice = ScaleToInt32(order.DealtAvgPrice, kPriceFactor);
    item.SubmitedTime = order.SubmitedTime;
    item.UpdatedTime = order.UpdatedTime;
    if constexpr (Market::kOrderErrCode) item.ErrCode = order.ErrCode;
}

template <class Market, class Item>
void FillDealFields(const HostDealRecord& deal, Item& item) {
    item.OrderID = deal.OrderID;
    item.DealID = deal.DealID;
    item.OrderSide = deal.OrderSide;
    item.StockCode = HostText(deal.StockCode);
    item.StockName = HostText(deal.StockName);
    item.Price = deal.Price;
    item.Qty = deal.Qty;
    item.Time = deal.Time;
    if constexpr (Market::kDealContraBroker) {
        item.ContraBrokerID = deal.ContraBrokerID;
        item.ContraBrokerName = HostText(deal.ContraBrokerName);
    }
}
