#pragma once
// Records of the subscription-list message (1007).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct QueryStockSub_Req : ProtoHead {
    std::int32_t QueryAllSocket = 0;  // non-zero: every connection's subscriptions
};

struct QueryStockSub_SubInfoArrItem {
    std::int32_t StockSubType = 0;
    std::int32_t Market = 0;
    std::wstring StockCode;  // the host's wide code text
};

struct QueryStockSub_Ret : ProtoHead {
    std::vector<QueryStockSub_SubInfoArrItem> SubInfoArr;
};
