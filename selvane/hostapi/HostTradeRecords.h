#pragma once
// Records the host's trading services hand to the plug-in's callbacks (owned by the host, read only during
// the call). Texts are NUL-terminated within their field.
#include <cstdint>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostConstants.h"

struct HostOrderRecord {
    INT64 LocalID;
    INT64 OrderID;
    std::uint8_t OrderType;
    std::int32_t OrderSide;
    std::uint8_t Status;
    wchar_t StockCode[HOST_CODE_UNITS];
    wchar_t StockName[HOST_NAME_UNITS];
    INT64 Price;
    INT64 Qty;
    INT64 DealtQty;
    double DealtAvgPrice;  // currency units
    INT64 SubmitedTime;
    INT64 UpdatedTime;
    std::uint16_t ErrCode;
};

inline constexpr int HOST_BROKER_NAME_UNITS = 130;
struct HostDealRecord {
    INT64 OrderID;
    INT64 DealID;
    std::int32_t OrderSide;
    wchar_t StockCode[HOST_CODE_UNITS];
    wchar_t StockName[HOST_NAME_UNITS];
    INT64 Price;
    INT64 Qty;
    INT64 Time;
    std::int32_t ContraBrokerID;  // HK history deals only
    wchar_t ContraBrokerName[HOST_BROKER_NAME_UNITS];
};

struct HostPositionRecord {
    wchar_t StockCode[HOST_CODE_UNITS];
    wchar_t StockName[HOST_NAME_UNITS];
    INT64 Qty;
    INT64 CanSellQty;
    INT64 NominalPrice;
    INT64 MarketVal;
    double CostPrice;  // currency units
    std::uint8_t CostPriceValid;
    INT64 PLVal;
    std::uint8_t PLValValid;
    double PLRatio;
    std::uint8_t PLRatioValid;
    INT64 Today_PLVal;
    INT64 Today_BuyQty;
    INT64 Today_BuyVal;
    INT64 Today_SellQty;
    INT64 Today_SellVal;
};

struct HostAccInfoRecord {
    INT64 Power;
    INT64 ZCJZ;
    INT64 ZQSZ;
    INT64 XJJY;
    INT64 KQXJ;
    INT64 DJZJ;
    INT64 ZSJE;
    INT64 ZGJDE;
    INT64 YYJDE;
    INT64 GPBZJ;
};
