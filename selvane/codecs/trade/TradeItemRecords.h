#pragma once
// Item records of the trade queries, also the bodies of the order and deal pushes. Where the HK and US
// messages carry the same members they share one record.
#include <cstdint>
#include <string>

// One order (6008 and 7008 items; body of the order pushes 6200 and 7200).
struct QueryHKOrder_HKOrderArrItem {
    std::int64_t LocalID = 0;
    std::int64_t OrderID = 0;
    std::int32_t OrderType = 0;
    std::int32_t OrderSide = 0;
    std::int32_t Status = 0;
    std::wstring StockCode;
    std::wstring StockName;
    std::int64_t Price = 0;
    std::int64_t Qty = 0;
    std::int64_t DealtQty = 0;
    std::int32_t DealtAvgPrice = 0;
    std::int64_t SubmitedTime = 0;
    std::int64_t UpdatedTime = 0;
    std::int32_t ErrCode = 0;
};
using QueryUSOrder_USOrderArrItem = QueryHKOrder_HKOrderArrItem;

// One US history order (7011 items).
struct QueryUSHisOrder_USOrderArrItem {
    std::int64_t OrderID = 0;
    std::int32_t OrderType = 0;
    std::int32_t OrderSide = 0;
    std::int32_t Status = 0;
    std::wstring StockCode;
    std::wstring StockName;
    std::int64_t Price = 0;
    std::int64_t Qty = 0;
    std::int64_t DealtQty = 0;
    std::int64_t SubmitedTime = 0;
    std::int64_t UpdatedTime = 0;
};

// One HK history order (6011 items): the US history order and the order's error code.
struct QueryHKHisOrder_HKOrderArrItem : QueryUSHisOrder_USOrderArrItem {
    std::int32_t ErrCode = 0;
};

// One deal without its counterparty (6010, 7010 and 7012 items; body of the US deal push 7201).
struct QueryHKDeal_HKDealArrItem {
    std::int64_t OrderID = 0;
    std::int64_t DealID = 0;
    std::int32_t OrderSide = 0;
    std::wstring StockCode;
    std::wstring StockName;
    std::int64_t Price = 0;
    std::int64_t Qty = 0;
    std::int64_t Time = 0;
};
using QueryUSDeal_USDealArrItem = QueryHKDeal_HKDealArrItem;
using QueryUSHisDeal_USDealArrItem = QueryHKDeal_HKDealArrItem;

// One HK history deal with its counterparty (6012 items; body of the HK deal push 6201).
struct QueryHKHisDeal_HKDealArrItem : QueryHKDeal_HKDealArrItem {
    std::int32_t ContraBrokerID = 0;
    std::wstring ContraBrokerName;
};

// One position (6009 and 7009 items).
struct QueryHKPosition_HKPositionArrItem {
    std::wstring StockCode;
    std::wstring StockName;
    std::int64_t Qty = 0;
    std::int64_t CanSellQty = 0;
    std::int64_t NominalPrice = 0;
    std::int64_t MarketVal = 0;
    std::int32_t CostPrice = 0;
    std::int32_t CostPriceValid = 0;
    std::int64_t PLVal = 0;
    std::int32_t PLValValid = 0;
    std::int32_t PLRatio = 0;
    std::int32_t PLRatioValid = 0;
    std::int64_t Today_PLVal = 0;
    std::int64_t Today_BuyQty = 0;
    std::int64_t Today_BuyVal = 0;
    std::int64_t Today_SellQty = 0;
    std::int64_t Today_SellVal = 0;
};
using QueryUSPosition_USPositionArrItem = QueryHKPosition_HKPositionArrItem;
