#pragma once
// Records of the subscribe message (1005), also those of the unsubscribe message (1006).
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct StockSub_Req : ProtoHead {
    std::int32_t StockSubType = 0;
    std::int32_t Market = 0;
    std::string StockCode;
};

struct StockSub_Ret : ProtoHead {
    std::int32_t StockSubType = 0;
    std::int32_t Market = 0;
    std::string StockCode;
};
