/*
 * Converts the broker's order, deal, position and account records into the records the plug-in
 * reads. Each function copies field by field into a zeroed local record and returns it by value,
 * so calls share no state and the result is a snapshot that later broker changes do not reach.
 * HostRecordsInto in the header takes one of the converters to fill a whole list.
 */
#include "hostsim/services/TradeRecords.h"

#include <cstdint>

#include "hostsim/services/HostText.h"

namespace hostsim {

HostOrderRecord HostOrderOf(const BrokerOrder& order) {
    // The empty braces zero the record, so a field not assigned below reaches the plug-in as 0
    // instead of leftover memory.
    HostOrderRecord record{};
    record.LocalID = order.localId;
    record.OrderID = order.orderId;
    // Type and status are narrowed to one byte here; a broker value above 255 would lose its high
    // bits, so 256 would arrive as 0.
    record.OrderType = static_cast<std::uint8_t>(order.type);
    record.OrderSide = order.side;
    record.Status = static_cast<std::uint8_t>(order.status);
    CopyText(record.StockCode, HOST_CODE_UNITS, order.code);
    CopyText(record.StockName, HOST_NAME_UNITS, order.name);
    record.Price = order.price;
    record.Qty = order.qty;
    record.DealtQty = order.dealtQty;
    record.DealtAvgPrice = order.DealtAvgPrice();
    record.SubmitedTime = order.submittedTime;
    record.UpdatedTime = order.updatedTime;
    // Narrowed to 16 bits: codes up to 65535 survive, while 65537 would arrive as 1.
    record.ErrCode = static_cast<std::uint16_t>(order.errCode);
    return record;
}

HostDealRecord HostDealOf(const BrokerDeal& deal) {
    HostDealRecord record{};
    record.OrderID = deal.orderId;
    record.DealID = deal.dealId;
    record.OrderSide = deal.side;
    CopyText(record.StockCode, HOST_CODE_UNITS, deal.code);
    CopyText(record.StockName, HOST_NAME_UNITS, deal.name);
    record.Price = deal.price;
    record.Qty = deal.qty;
    record.Time = deal.time;
    record.ContraBrokerID = deal.contraBrokerId;
    CopyText(record.ContraBrokerName, HOST_BROKER_NAME_UNITS, deal.contraBrokerName);
    return record;
}

HostPositionRecord HostPositionOf(const BrokerPosition& position) {
    HostPositionRecord record{};
    CopyText(record.StockCode, HOST_CODE_UNITS, position.code);
    CopyText(record.StockName, HOST_NAME_UNITS, position.name);
    record.Qty = position.qty;
    record.CanSellQty = position.canSellQty;
    record.NominalPrice = position.nominalPrice;
    record.MarketVal = position.marketValue;
    record.CostPrice = position.costPrice;
    // The value beside each Valid flag is copied even when the flag is 0, so a reader must test
    // the flag before using the number.
    record.CostPriceValid = position.costPriceValid ? 1 : 0;
    record.PLVal = position.plValue;
    record.PLValValid = position.plValueValid ? 1 : 0;
    record.PLRatio = position.plRatio;
    record.PLRatioValid = position.plRatioValid ? 1 : 0;
    record.Today_PLVal = position.todayPLValue;
    record.Today_BuyQty = position.todayBuyQty;
    record.Today_BuyVal = position.todayBuyValue;
    record.Today_SellQty = position.todaySellQty;
    record.Today_SellVal = position.todaySellValue;
    return record;
}

HostAccInfoRecord HostAccInfoOf(const AccountFigures& figures) {
    HostAccInfoRecord record{};
    record.Power = figures.buyingPower;
    // These assignments are what ties the host's abbreviated names to the broker's figures; check
    // both record definitions before changing a pair.
    record.ZCJZ = figures.totalAssets;
    record.ZQSZ = figures.marketValue;
    record.XJJY = figures.cash;
    record.KQXJ = figures.withdrawable;
    record.DJZJ = figures.frozen;
    record.ZSJE = figures.marginCall;
    record.ZGJDE = figures.creditLimit;
    record.YYJDE = figures.creditUsed;
    record.GPBZJ = figures.stockMargin;
    return record;
}

}  // namespace hostsim
