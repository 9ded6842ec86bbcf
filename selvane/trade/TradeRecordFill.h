#pragma once
// How the host's order, deal and position records become the fields of replies, pushes and query items:
// codes widened, texts read within their fields, prices in thousandths, ratios in hundred-thousandths. Window
// thread.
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

// The same into text, whose room is reused (a push item is refilled for every order pushed).
template <std::size_t N>
void AssignHostText(std::wstring& text, const wchar_t (&field)[N]) {
    text.assign(field, wcsnlen(field, N));
}

inline constexpr double kPriceFactor = 1000.0;
inline constexpr double kRatioFactor = 100000.0;

// The order fields that every order item, reply and push carries.
template <class Item>
void FillOrderCore(const HostOrderRecord& order, Item& item) {
    item.OrderType = order.OrderType;
    item.OrderSide = order.OrderSide;
    item.Status = order.Status;
    AssignHostText(item.StockCode, order.StockCode);
    AssignHostText(item.StockName, order.StockName);
    item.Price = order.Price;
    item.Qty = order.Qty;
    item.DealtQty = order.DealtQty;
    item.SubmitedTime = order.SubmitedTime;
    item.UpdatedTime = order.UpdatedTime;
}

// The order fields of a reply or push; the order's error code only where the market shows it.
template <class Market, class Item>
void FillOrderFields(const HostOrderRecord& order, Item& item) {
    FillOrderCore(order, item);
    item.DealtAvgPrice = ScaleToInt32(order.DealtAvgPrice, kPriceFactor);
    if constexpr (Market::kOrderErrCode) item.ErrCode = order.ErrCode;
}

// An order item of a query: each field the item has, in both markets (history items lack some).
template <class Item>
void FillOrderItem(const HostOrderRecord& order, Item& item) {
    if constexpr (requires { item.LocalID; }) item.LocalID = order.LocalID;
    item.OrderID = order.OrderID;
    FillOrderCore(order, item);
    if constexpr (requires { item.DealtAvgPrice; })
        item.DealtAvgPrice = ScaleToInt32(order.DealtAvgPrice, kPriceFactor);
    if constexpr (requires { item.ErrCode; }) item.ErrCode = order.ErrCode;
}

template <class Item>
void FillDealCore(const HostDealRecord& deal, Item& item) {
    item.OrderID = deal.OrderID;
    item.DealID = deal.DealID;
    item.OrderSide = deal.OrderSide;
    AssignHostText(item.StockCode, deal.StockCode);
    AssignHostText(item.StockName, deal.StockName);
    item.Price = deal.Price;
    item.Qty = deal.Qty;
    item.Time = deal.Time;
}

template <class Market, class Item>
void FillDealFields(const HostDealRecord& deal, Item& item) {
    FillDealCore(deal, item);
    if constexpr (Market::kDealContraBroker) {
        item.ContraBrokerID = deal.ContraBrokerID;
        AssignHostText(item.ContraBrokerName, deal.ContraBrokerName);
    }
}

// A deal item of a query: the counterparty only where the item has it (HK history deals).
template <class Item>
void FillDealItem(const HostDealRecord& deal, Item& item) {
    FillDealCore(deal, item);
    if constexpr (requires { item.ContraBrokerID; }) {
        item.ContraBrokerID = deal.ContraBrokerID;
        AssignHostText(item.ContraBrokerName, deal.ContraBrokerName);
    }
}

// A position item: the cost price in thousandths, the profit/loss ratio in hundred-thousandths.
template <class Item>
void FillPositionItem(const HostPositionRecord& position, Item& item) {
    item.StockCode = HostText(position.StockCode);
    item.StockName = HostText(position.StockName);
    item.Qty = position.Qty;
    item.CanSellQty = position.CanSellQty;
    item.NominalPrice = position.NominalPrice;
    item.MarketVal = position.MarketVal;
    item.CostPrice = ScaleToInt32(position.CostPrice, kPriceFactor);
    item.CostPriceValid = position.CostPriceValid;
    item.PLVal = position.PLVal;
    item.PLValValid = position.PLValValid;
    item.PLRatio = ScaleToInt32(position.PLRatio, kRatioFactor);
    item.PLRatioValid = position.PLRatioValid;
    item.Today_PLVal = position.Today_PLVal;
    item.Today_BuyQty = position.Today_BuyQty;
    item.Today_BuyVal = position.Today_BuyVal;
    item.Today_SellQty = position.Today_SellQty;
    item.Today_SellVal = position.Today_SellVal;
}
