/*
 * Records for one stock's K-lines between two dates. The reply has every body member of the
 * request under the same name and type, then adds the lines and the mark for continuing.
 */
#pragma once
// Records of the history K-line message (1024).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct HistoryKL_Req : ProtoHead {
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t Market = 0;
    std::int32_t MaxKLNum = 0;
    std::string NeedKLData;  // wanted field numbers, comma-separated; empty: all
    std::string StockCode;
    std::string start_date;
    std::string end_date;
};

struct HistoryKL_HistoryKLArrItem {
    std::wstring Time;
    std::int64_t Open = 0;
    std::int64_t Close = 0;
    std::int64_t High = 0;
    std::int64_t Low = 0;
    std::int32_t PERatio = 0;
    std::int32_t TurnoverRate = 0;
    std::int32_t ChangeRate = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
};

struct HistoryKL_Ret : ProtoHead {
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t Market = 0;
    std::int32_t MaxKLNum = 0;
    std::int32_t HasNext = 0;
    // Narrow text, while the Time of an item is wide, so a time taken from an item has to be
    // converted first.
    std::string NextKLTime;  // empty when HasNext is 0
    std::string StockCode;
    std::string start_date;
    std::string end_date;
    std::string NeedKLData;
    std::vector<HistoryKL_HistoryKLArrItem> HistoryKLArr;
};
