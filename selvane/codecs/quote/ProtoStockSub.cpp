/*
 * Describes the subscribe message for a flat codec, with the same three rows in request and reply;
 * the unsubscribe codec derives from this one and shares them.
 */
#include "selvane/codecs/quote/ProtoStockSub.h"

namespace {

using Req = StockSub_Req;
using Ret = StockSub_Ret;

constexpr ProtoField<Req> kReqBody[] = {
    {"StockSubType", &Req::StockSubType},
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"StockSubType", &Ret::StockSubType},
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
};

// With OnSuccess, a failed reply does not carry the echoed rows.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoStockSub::CProtoStockSub(StockSub_Req* req, StockSub_Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}
