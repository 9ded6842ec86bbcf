#pragma once
// Records of the trading-days message (1013).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct TradeDate_Req : ProtoHead {
    std::int32_t Market = 0;
    std::string start_date;
    std::string end_date;
};

struct TradeDate_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string start_date;
    std::string end_date;
    std::vector<std::string> TradeDateArr;  // "%d-%02d-%02d", each a plain JSON string
};
