#pragma once
// Records of the suspension-days message (1039).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

using Suspend_StockArrItem = QuoteStockItem;

struct Suspend_SuspendArrItem {
    std::int64_t SuspendDay = 0;  // the host's day element (its low 32 bits are the day), never on the wire
    std::string SuspendTime;
};

struct Suspend_StockSuspendArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<Suspend_SuspendArrItem> SuspendArr;
};

struct Suspend_Req : ProtoHead {
    std::int32_t Cookie = 0;
    std::vector<Suspend_StockArrItem> StockArr;
    std::string start_date;
    std::string end_date;
};

struct Suspend_Ret : ProtoHead {
    std::int32_t Cookie = 0;
    std::vector<Suspend_StockArrItem> StockArr;
    std::string start_date;
    std::string end_date;
    std::vector<Suspend_StockSuspendArrItem> StockSuspendArr;
};
