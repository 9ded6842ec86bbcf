/*
 * Holds the snapshot message's records: a request that lists stocks and a reply with one wide item
 * per stock. An item has general quote members, then an equity and a warrant block, each headed by
 * its own Valid member. The codec's table points at these members, and its row order, not the
 * order of declaration here, governs reading.
 */
#pragma once
// Records of the snapshot message (1015). The scales of the item members are the handler's.
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

using Snapshot_StockArrItem = QuoteStockItem;

struct Snapshot_Req : ProtoHead {
    std::vector<Snapshot_StockArrItem> StockArr;
};

struct Snapshot_SnapshotArrItem {
    std::int64_t StockID = 0;
    std::string StockCode;
    std::int32_t MarketType = 0;
    std::int32_t StockType = 0;
    std::int64_t LastClose = 0;
    std::int64_t NominalPrice = 0;
    std::int64_t OpenPrice = 0;
    std::int64_t UpdateTime = 0;
    std::int64_t SuspendFlag = 0;
    std::int64_t ListingStatus = 0;
    std::int64_t ListingDate = 0;
    std::int64_t Volume = 0;
    std::int64_t Turnover = 0;
    std::int64_t HighestPrice = 0;
    std::int64_t LowestPrice = 0;
    std::int32_t TurnoverRate = 0;
    // The last member the wire must carry; those from TotalMarketVal on may be absent and then
    // keep their defaults in a fresh item.
    std::int32_t RetErrCode = 0;
    std::int64_t TotalMarketVal = 0;
    std::int64_t CircularMarketVal = 0;
    std::int32_t LotSize = 0;
    std::string UpdateTimeStr;
    std::int32_t PriceSpread = 0;

    // On the wire the equity rows follow the warrant rows, the reverse of the order here.
    std::int32_t Eqt_Valid = 0;
    std::int64_t Eqt_IssuedShares = 0;
    std::int64_t Eqt_NetAssetValue = 0;
    std::int64_t Eqt_NetProfit = 0;
    std::int64_t Eqt_EarningPerShare = 0;
    std::int64_t Eqt_OutStandingShares = 0;
    std::int64_t Eqt_NetAssetPerShare = 0;
    std::int32_t Eqt_EYRatio = 0;
    std::int32_t Eqt_PERatio = 0;
    std::int32_t Eqt_PBRatio = 0;

    // Warrant block. Wrt_MaturityDate, Wrt_EndTradeDate and Wrt_OwnerStockID are host values for the handler,
    // never on the wire.
    std::int32_t Wrt_Valid = 0;
    std::int32_t Wrt_Type = 0;
    std::int32_t Wrt_ConversionRatio = 0;
    std::int64_t Wrt_StrikePrice = 0;
    // With no row in the codec's table, this stays 0 in an item read from JSON; a reader has only
    // Wrt_MaturityDateStr to go by.
    std::int64_t Wrt_MaturityDate = 0;
    std::string Wrt_MaturityDateStr;
    std::int64_t Wrt_EndTradeDate = 0;
    std::string Wrt_EndTradeDateStr;
    std::string Wrt_OwnerStockCode;
    std::int32_t Wrt_OwnerMarketType = 0;
    std::int64_t Wrt_RecoveryPrice = 0;
    std::int64_t Wrt_StreetVol = 0;
    std::int64_t Wrt_IssueVol = 0;
    // Not available to a reader of the message either, who finds the owner by Wrt_OwnerStockCode
    // and Wrt_OwnerMarketType.
    std::int64_t Wrt_OwnerStockID = 0;
    std::int32_t Wrt_StreetRatio = 0;
    std::int32_t Wrt_Delta = 0;
    std::int32_t Wrt_ImpliedVolatility = 0;
    std::int32_t Wrt_Premium = 0;
};

struct Snapshot_Ret : ProtoHead {
    std::vector<Snapshot_SnapshotArrItem> SnapshotArr;
};
