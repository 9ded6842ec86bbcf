/*
 * Plain records for asking about several stocks at once and for the snapshot returned for each. A
 * table elsewhere binds the members by pointer, so a member's type, narrow or wide text, 32 or 64
 * bits, also settles how its JSON key is handled.
 */
#pragma once
// Records of the batch basic-price message (1023), also those of the batch basic push (1030).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

using BatchBasic_ReqArrItem = QuoteStockItem;

struct BatchBasic_Req : ProtoHead {
    std::vector<BatchBasic_ReqArrItem> ReqArr;
};

struct BatchBasic_SubSnapshotArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
    std::int32_t High = 0;
    std::int32_t Open = 0;
    std::int32_t LastClose = 0;
    std::int32_t Low = 0;
    std::int32_t CurPrice = 0;
    std::int32_t Suspension = 0;
    std::int32_t TurnoverRate = 0;
    std::int32_t PriceSpread = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
    std::int64_t Amplitude = 0;
    std::wstring Date;
    std::wstring Time;
    std::wstring ListTime;

    // The reply's own defaulted comparison needs this one to compare its vector.
    bool operator==(const BatchBasic_SubSnapshotArrItem&) const = default;
};

struct BatchBasic_Ret : ProtoHead {
    std::vector<BatchBasic_SubSnapshotArrItem> SubSnapshotArr;

    // Compares the header part too, so equal snapshots under different headers are unequal.
    bool operator==(const BatchBasic_Ret&) const = default;
};
