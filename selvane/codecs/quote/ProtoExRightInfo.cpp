/*
 * Describes the ex-right message as constant tables for CProtoGenericCodec. The stocks asked for
 * and the events returned are two unrelated flat arrays, with no nesting of events under their
 * stock.
 */
#include "selvane/codecs/quote/ProtoExRightInfo.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = ExRightInfo_Req;
using Ret = ExRightInfo_Ret;
using Item = ExRightInfo_ExRightInfoArrItem;

constexpr ProtoObjectArray<Req, QuoteStockItem> kStockArr{&Req::StockArr, kQuoteStockItemFields};

constexpr ProtoField<Req> kReqBody[] = {
    {"StockArr", kStockArr},
};

// Market and StockCode are in every item because events of all stocks share one array: three
// events of one stock and two of another make five items. The numbers pass as scaled integers,
// ratios in 32 bits, prices, cash amounts and factors in 64.
constexpr ProtoField<Item> kExRightItem[] = {
    {"StockCode", &Item::StockCode},
    {"Market", &Item::Market},
    {"ExDivDate", &Item::ExDivDate},
    {"SplitRatio", &Item::SplitRatio},
    {"PerCashDiv", &Item::PerCashDiv},
    {"PerShareDivRatio", &Item::PerShareDivRatio},
    {"PerShareTransRatio", &Item::PerShareTransRatio},
    {"AllotmentRatio", &Item::AllotmentRatio},
    {"AllotmentPrice", &Item::AllotmentPrice},
    {"StkSpoRatio", &Item::StkSpoRatio},
    {"StkSpoPrice", &Item::StkSpoPrice},
    {"ForwardAdjFactorA", &Item::ForwardAdjFactorA},
    {"ForwardAdjFactorB", &Item::ForwardAdjFactorB},
    {"BackwardAdjFactorA", &Item::BackwardAdjFactorA},
    {"BackwarAdjFactorB", &Item::BackwarAdjFactorB},
};

constexpr ProtoObjectArray<Ret, Item> kExRightInfoArr{&Ret::ExRightInfoArr, kExRightItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"ExRightInfoArr", kExRightInfoArr},
};

// The generic layout takes no ProtoRetBody choice, unlike the flat ones, as its body does not
// depend on success.
constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

CProtoExRightInfo::CProtoExRightInfo(ExRightInfo_Req* req, ExRightInfo_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
