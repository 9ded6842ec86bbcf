#pragma once
// Records of the basic-price message (1001). The reply record also carries every header-only error reply.
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct BasicPrice_Req : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
};

struct BasicPrice_Ret : ProtoHead {
    std::int32_t High = 0;
    std::int32_t Open = 0;
    std::int32_t Close = 0;
    std::int32_t LastClose = 0;
    std::int32_t Low = 0;
    std::int32_t CurPrice = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
    std::int32_t LotSize = 0;
    std::int32_t Market = 0;
    std::string StockCode;
    std::int32_t Time = 0;
    std::int32_t PriceSpread = 0;

    bool operator==(const BasicPrice_Ret&) const = default;
};
