/*
 * Describes the snapshot message for a generic codec. The request is one array of shared
 * market-and-code items, the reply one array of wide records. Each record runs through
 * kSnapshotItem in table order, so the order of its rows decides what an item holds when one of
 * them fails. The layout joins both bodies, and the constructor passes it on with the caller's
 * records.
 */
#include "selvane/codecs/quote/ProtoSnapshot.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = Snapshot_Req;
using Ret = Snapshot_Ret;
using Item = Snapshot_SnapshotArrItem;

// The item table is shared: a row added to kQuoteStockItemFields changes this request and the
// suspension message as well.
constexpr ProtoObjectArray<Req, QuoteStockItem> kStockArr{&Req::StockArr, kQuoteStockItemFields};

// The only row, and a required one: a request body without StockArr does not read.
constexpr ProtoField<Req> kReqBody[] = {
    {"StockArr", kStockArr},
};

// The first 17 rows are required; a reply without the warrant and equity blocks still reads.
constexpr ProtoField<Item> kSnapshotItem[] = {
    {"StockID", &Item::StockID},
    {"StockCode", &Item::StockCode},
    {"MarketType", &Item::MarketType},
    {"StockType", &Item::StockType},
    {"LastClose", &Item::LastClose},
    {"NominalPrice", &Item::NominalPrice},
    {"OpenPrice", &Item::OpenPrice},
    {"UpdateTime", &Item::UpdateTime},
    {"SuspendFlag", &Item::SuspendFlag},
    {"ListingStatus", &Item::ListingStatus},
    {"ListingDate", &Item::ListingDate},
    {"Volume", &Item::Volume},
    {"Turnover", &Item::Turnover},
    {"HighestPrice", &Item::HighestPrice},
    {"LowestPrice", &Item::LowestPrice},
    {"TurnoverRate", &Item::TurnoverRate},
    {"RetErrCode", &Item::RetErrCode},
    {"TotalMarketVal", &Item::TotalMarketVal, kProtoOptional},
    {"CircularMarketVal", &Item::CircularMarketVal, kProtoOptional},
    {"LotSize", &Item::LotSize, kProtoOptional},
    {"UpdateTimeStr", &Item::UpdateTimeStr, kProtoOptional},
    {"PriceSpread", &Item::PriceSpread, kProtoOptional},
    {"Wrt_Valid", &Item::Wrt_Valid, kProtoOptional},
    {"Wrt_Type", &Item::Wrt_Type, kProtoOptional},
    {"Wrt_ConversionRatio", &Item::Wrt_ConversionRatio, kProtoOptional},
    {"Wrt_StrikePrice", &Item::Wrt_StrikePrice, kProtoOptional},
    {"Wrt_MaturityDateStr", &Item::Wrt_MaturityDateStr, kProtoOptional},
    {"Wrt_EndTradeDateStr", &Item::Wrt_EndTradeDateStr, kProtoOptional},
    {"Wrt_OwnerStockCode", &Item::Wrt_OwnerStockCode, kProtoOptional},
    {"Wrt_OwnerMarketType", &Item::Wrt_OwnerMarketType, kProtoOptional},
    {"Wrt_RecoveryPrice", &Item::Wrt_RecoveryPrice, kProtoOptional},
    {"Wrt_StreetVol", &Item::Wrt_StreetVol, kProtoOptional},
    {"Wrt_IssueVol", &Item::Wrt_IssueVol, kProtoOptional},
    {"Wrt_StreetRatio", &Item::Wrt_StreetRatio, kProtoOptional},
    {"Wrt_Delta", &Item::Wrt_Delta, kProtoOptional},
    {"Wrt_ImpliedVolatility", &Item::Wrt_ImpliedVolatility, kProtoOptional},
    {"Wrt_Premium", &Item::Wrt_Premium, kProtoOptional},
    {"Eqt_Valid", &Item::Eqt_Valid, kProtoOptional},
    {"Eqt_IssuedShares", &Item::Eqt_IssuedShares, kProtoOptional},
    {"Eqt_NetAssetValue", &Item::Eqt_NetAssetValue, kProtoOptional},
    {"Eqt_NetProfit", &Item::Eqt_NetProfit, kProtoOptional},
    {"Eqt_EarningPerShare", &Item::Eqt_EarningPerShare, kProtoOptional},
    {"Eqt_OutStandingShares", &Item::Eqt_OutStandingShares, kProtoOptional},
    {"Eqt_NetAssetPerShare", &Item::Eqt_NetAssetPerShare, kProtoOptional},
    {"Eqt_EYRatio", &Item::Eqt_EYRatio, kProtoOptional},
    {"Eqt_PERatio", &Item::Eqt_PERatio, kProtoOptional},
    {"Eqt_PBRatio", &Item::Eqt_PBRatio, kProtoOptional},
};

// Reading an item stops short at a failing row but keeps the rows before it: if Volume, the 12th,
// fails, the eleven from StockID to ListingDate are already in the item. Moving a row in the table
// changes that outcome.
constexpr ProtoObjectArray<Ret, Item> kSnapshotArr{&Ret::SnapshotArr, kSnapshotItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"SnapshotArr", kSnapshotArr},
};

// Takes no ProtoRetBody rule, unlike the flat layouts: the body goes out on an error too, so the
// presence of SnapshotArr does not tell a caller that the request succeeded.
constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

// The layout is a compile-time constant, so even a codec built during static initialization finds
// it complete.
CProtoSnapshot::CProtoSnapshot(Snapshot_Req* req, Snapshot_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
