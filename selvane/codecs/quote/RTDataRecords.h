/*
 * Holds the request, the per-minute item and the reply of the intraday message. The push uses them
 * through aliases, so a change here reaches both messages.
 */
#pragma once
// Records of the intraday-data message (1010), also those of the intraday push (1034).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct RTData_Req : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
};

struct RTData_RTDataArrItem {
    std::int32_t DataStatus = 0;
    std::wstring Time;
    std::int32_t OpenedMins = 0;
    std::int32_t CurPrice = 0;
    std::int32_t LastClose = 0;
    std::int32_t AvgPrice = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;

    // The members are integers and text, so equality is exact, with no rounding to allow for.
    bool operator==(const RTData_RTDataArrItem&) const = default;
};

struct RTData_Ret : ProtoHead {
    std::int32_t Num = 0;  // items in RTDataArr
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<RTData_RTDataArrItem> RTDataArr;

    // Takes in the head and Num, so replies with the same minutes but a different Num are unequal.
    bool operator==(const RTData_Ret&) const = default;
};
