/*
 * Records for one stock's K-lines by number rather than by dates. The reply does not repeat Num,
 * so the size of KLDataArr is what tells how many lines came.
 */
#pragma once
// Records of the K-line message (1011).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct KLData_Req : ProtoHead {
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t Market = 0;
    std::int32_t Num = 0;
    std::string StockCode;
};

// Unlike the history item, this one has DataStatus and lacks ChangeRate.
struct KLData_KLDataArrItem {
    std::int32_t DataStatus = 0;
    std::wstring Time;
    std::int64_t Open = 0;
    std::int64_t Close = 0;
    std::int64_t High = 0;
    std::int64_t Low = 0;
    std::int32_t PERatio = 0;
    std::int32_t TurnoverRate = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
};

struct KLData_Ret : ProtoHead {
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<KLData_KLDataArrItem> KLDataArr;
};
