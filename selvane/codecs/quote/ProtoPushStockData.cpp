/*
 * Describes push registration for a flat codec; the reply repeats the request's kind, market and
 * code but not its UnPush flag.
 */
#include "selvane/codecs/quote/ProtoPushStockData.h"

namespace {

using Req = PushStockData_Req;
using Ret = PushStockData_Ret;

// A request without UnPush still reads; in a fresh record the member is then 0, which registers.
constexpr ProtoField<Req> kReqBody[] = {
    {"StockPushType", &Req::StockPushType},
    {"Market", &Req::Market},
    {"UnPush", &Req::UnPush, kProtoOptional},
    {"StockCode", &Req::StockCode},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"StockPushType", &Ret::StockPushType},
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushStockData::CProtoPushStockData(PushStockData_Req* req, PushStockData_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
