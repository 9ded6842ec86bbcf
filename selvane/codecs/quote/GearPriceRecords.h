#pragma once
// Records of the order-book message (1002), also the body of the order-book push (1031).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct GearPrice_Req : ProtoHead {
    std::int32_t Num = 0;
    std::int32_t Market = 0;
    std::string StockCode;
};

struct GearPrice_GearArrItem {
    std::int32_t BuyOrder = 0;
    std::int32_t SellOrder = 0;
    std::int32_t BuyPrice = 0;
    std::int32_t SellPrice = 0;
    std::int64_t BuyVol = 0;
    std::int64_t SellVol = 0;

    bool operator==(const GearPrice_GearArrItem&) const = default;
};

struct GearPrice_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<GearPrice_GearArrItem> GearArr;  // best level first

    bool operator==(const GearPrice_Ret&) const = default;
};
