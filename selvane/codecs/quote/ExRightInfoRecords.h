#pragma once
// Records of the ex-right message (1025). Ratios, amounts and factors are scaled by the handler.
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

using ExRightInfo_StockArrItem = QuoteStockItem;

struct ExRightInfo_Req : ProtoHead {
    std::vector<ExRightInfo_StockArrItem> StockArr;
};

struct ExRightInfo_ExRightInfoArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
    std::string ExDivDate;  // "%d-%02d-%02d"
    std::int32_t SplitRatio = 0;
    std::int64_t PerCashDiv = 0;
    std::int32_t PerShareDivRatio = 0;
    std::int32_t PerShareTransRatio = 0;
    std::int32_t AllotmentRatio = 0;
    std::int64_t AllotmentPrice = 0;
    std::int32_t StkSpoRatio = 0;
    std::int64_t StkSpoPrice = 0;
    std::int64_t ForwardAdjFactorA = 0;
    std::int64_t ForwardAdjFactorB = 0;
    std::int64_t BackwardAdjFactorA = 0;
    std::int64_t BackwarAdjFactorB = 0;  // the clients' key is spelled so
};

struct ExRightInfo_Ret : ProtoHead {
    std::vector<ExRightInfo_ExRightInfoArrItem> ExRightInfoArr;
};
