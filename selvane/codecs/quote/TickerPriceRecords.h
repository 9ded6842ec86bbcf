/*
 * Carries one stock's ticks between the codecs and their callers. The request gives a stock, a
 * count and a sequence; the reply holds a vector of ticks beside NextSequence.
 */
#pragma once
// Records of the tick message (1012), also those of the tick push (1033).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct TickerPrice_Req : ProtoHead {
    std::int32_t Num = 0;
    std::int32_t Market = 0;
    std::int64_t Sequence = 0;
    std::string StockCode;
};

struct TickerPrice_TickerArrItem {
    std::int32_t Price = 0;
    std::int32_t Direction = 0;
    std::int64_t Sequence = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
    std::string Time;  // market-local "%d-%02d-%02d %02d:%02d:%02d"

    bool operator==(const TickerPrice_TickerArrItem&) const = default;
};

struct TickerPrice_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
    std::int64_t NextSequence = 0;
    std::vector<TickerPrice_TickerArrItem> TickerArr;

    // Compares the ProtoHead base first, then the members; the same ticks in another order are
    // unequal.
    bool operator==(const TickerPrice_Ret&) const = default;
};
