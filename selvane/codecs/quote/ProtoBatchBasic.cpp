/*
 * Describes the batch basic-price message as constant tables, built from the inside out: item
 * rows, then the array over them, then the body that names the array, then the layout given to
 * CProtoFlatCodec. Each step refers to the one before, so the order of declarations matters.
 */
#include "selvane/codecs/quote/ProtoBatchBasic.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = BatchBasic_Req;
using Ret = BatchBasic_Ret;
using Item = BatchBasic_SubSnapshotArrItem;

// The item table is shared with the ex-right and time-points requests, so a change to it alters
// those messages as well.
constexpr ProtoObjectArray<Req, QuoteStockItem> kReqArr{&Req::ReqArr, kQuoteStockItemFields};

constexpr ProtoField<Req> kReqBody[] = {
    {"ReqArr", kReqArr},
};

constexpr ProtoField<Item> kPriceItem[] = {
    {"Market", &Item::Market},
    {"StockCode", &Item::StockCode},
    {"High", &Item::High},
    {"Open", &Item::Open},
    {"LastClose", &Item::LastClose},
    {"Low", &Item::Low},
    {"CurPrice", &Item::CurPrice},
    {"Suspension", &Item::Suspension},
    {"TurnoverRate", &Item::TurnoverRate},
    {"Volume", &Item::Volume},
    {"Turnover", &Item::Turnover},
    {"Amplitude", &Item::Amplitude},
    {"Date", &Item::Date},
    {"Time", &Item::Time},
    {"ListTime", &Item::ListTime},
    {"PriceSpread", &Item::PriceSpread},
};

// Ties the vector member to the rows of one item; a new snapshot member stays out of the JSON
// until it has a row in kPriceItem.
constexpr ProtoObjectArray<Ret, Item> kSubSnapshotArr{&Ret::SubSnapshotArr, kPriceItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"SubSnapshotArr", kSubSnapshotArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoBatchBasic::CProtoBatchBasic(BatchBasic_Req* req, BatchBasic_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
