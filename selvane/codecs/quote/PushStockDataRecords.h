/*
 * Holds the request and reply of push registration; the codec's tables point at these members, so
 * a rename has to be followed there.
 */
#pragma once
// Records of the push-registration message (1008).
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct PushStockData_Req : ProtoHead {
    std::int32_t StockPushType = 0;
    std::int32_t Market = 0;
    std::int32_t UnPush = 0;  // 0: register; otherwise drop
    std::string StockCode;
};

// Has no UnPush, so the reply body alone does not tell registering from dropping.
struct PushStockData_Ret : ProtoHead {
    std::int32_t StockPushType = 0;
    std::int32_t Market = 0;
    std::string StockCode;
};
