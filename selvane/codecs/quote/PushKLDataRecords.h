/*
 * Holds the item and the reply of a K-line push; the reply groups its items under one adjustment,
 * period, market and code. The request is an alias, so a change to KLData_Req changes the push as
 * well.
 */
#pragma once
// Records of the K-line push (1032). Its request form is that of the K-line message.
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/KLDataRecords.h"

using PushKLData_Req = KLData_Req;

struct PushKLData_KLDataArrItem {
    std::wstring Time;
    std::int64_t Open = 0;
    std::int64_t Close = 0;
    std::int64_t High = 0;
    std::int64_t Low = 0;
    std::int32_t PERatio = 0;
    std::int32_t TurnoverRate = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;

    // Compares member by member, so a member added later takes part without further code.
    bool operator==(const PushKLData_KLDataArrItem&) const = default;
};

struct PushKLData_Ret : ProtoHead {
    std::int32_t RehabType = 0;
    std::int32_t KLType = 0;
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<PushKLData_KLDataArrItem> KLDataArr;

    // Takes in the ProtoHead base too, so two replies with equal items can still differ by their
    // heads.
    bool operator==(const PushKLData_Ret&) const = default;
};
