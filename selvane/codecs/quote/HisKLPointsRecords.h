/*
 * Records for asking K-lines of several stocks at given time points. The reply nests two levels:
 * one entry per stock, and in it one entry per time point. It also has every body member of the
 * request under the same name and type, so these can be assigned straight across.
 */
#pragma once
// Records of the K-lines-at-time-points message (1038).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

using HisKLPoints_StockArrItem = QuoteStockItem;

// A fresh item has DataValid 0 and so reads as a time point without a K-line; whoever fills in the
// prices must set it too.
struct HisKLPoints_HistoryKLArrItem {
    std::int32_t DataValid = 0;  // non-zero when a K-line was found for the time point
    std::wstring TimePoint;
    std::wstring Time;
    std::int64_t Open = 0;
    std::int64_t Close = 0;
    std::int64_t High = 0;
    std::int64_t Low = 0;
    std::int32_t PERatio = 0;
    std::int32_t TurnoverRate = 0;
    std::int32_t ChangeRate = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
};

struct HisKLPoints_StockHistoryKLArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<HisKLPoints_HistoryKLArrItem> HistoryKLArr;
};

struct HisKLPoints_Req : ProtoHead {
    std::int32_t Cookie = 0;
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t MaxKLNum = 0;
    std::int32_t NoDataMode = 0;
    std::vector<HisKLPoints_StockArrItem> StockArr;
    std::string TimePoints;
    std::string NeedKLData;
};

struct HisKLPoints_Ret : ProtoHead {
    std::int32_t Cookie = 0;
    // Starts at 0, so a reply cut short must set it explicitly.
    std::int32_t HasNext = 0;  // 1 when the host answered for fewer stocks than were asked
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t MaxKLNum = 0;
    std::int32_t NoDataMode = 0;
    std::vector<HisKLPoints_StockArrItem> StockArr;
    std::string TimePoints;
    std::string NeedKLData;
    std::vector<HisKLPoints_StockHistoryKLArrItem> StockHistoryKLArr;
};
