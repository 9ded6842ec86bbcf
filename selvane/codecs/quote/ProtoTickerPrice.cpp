/*
 * Describes the tick message for a generic codec; the tick push derives from this codec and uses
 * the same layout. Tick rows feed kTickerArr, which is one row of the reply body.
 */
#include "selvane/codecs/quote/ProtoTickerPrice.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = TickerPrice_Req;
using Ret = TickerPrice_Ret;
using Item = TickerPrice_TickerArrItem;

// Sequence may be absent from a request, though each tick in the reply must have its own.
constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
    {"Num", &Req::Num},
    {"Sequence", &Req::Sequence, kProtoOptional},
};

// Read in this order: if Volume fails, Time, Price, Direction and Sequence are already in the
// item.
constexpr ProtoField<Item> kTickerItem[] = {
    {"Time", &Item::Time},         {"Price", &Item::Price},   {"Direction", &Item::Direction},
    {"Sequence", &Item::Sequence}, {"Volume", &Item::Volume}, {"Turnover", &Item::Turnover},
};

constexpr ProtoObjectArray<Ret, Item> kTickerArr{&Ret::TickerArr, kTickerItem};

// NextSequence is optional, so a reply that ends with TickerArr still reads.
constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {"TickerArr", kTickerArr},
    {"NextSequence", &Ret::NextSequence, kProtoOptional},
};

constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

CProtoTickerPrice::CProtoTickerPrice(TickerPrice_Req* req, TickerPrice_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
