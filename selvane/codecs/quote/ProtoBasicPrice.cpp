/*
 * Describes the basic-price message as constant tables that tie JSON keys to record members. The
 * constructor hands the combined layout to CProtoFlatCodec, and no reading or writing code is
 * needed here.
 */
#include "selvane/codecs/quote/ProtoBasicPrice.h"

namespace {

using Req = BasicPrice_Req;
using Ret = BasicPrice_Ret;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

// Rows bind by member pointer, so their order need not follow the record, where Close stands
// before Low.
constexpr ProtoField<Ret> kRetBody[] = {
    {"High", &Ret::High},
    {"Open", &Ret::Open},
    {"Low", &Ret::Low},
    {"Close", &Ret::Close},
    {"Volume", &Ret::Volume},
    {"Turnover", &Ret::Turnover},
    {"LastClose", &Ret::LastClose},
    {"CurPrice", &Ret::CurPrice},
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {"Time", &Ret::Time},
    {"LotSize", &Ret::LotSize},
    {"PriceSpread", &Ret::PriceSpread},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoBasicPrice::CProtoBasicPrice(BasicPrice_Req* req, BasicPrice_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
