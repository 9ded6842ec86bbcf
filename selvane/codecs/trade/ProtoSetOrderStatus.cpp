/*
 * Lays out the order-status request and reply as two tables for the base codec, which gets them
 * through kLayout.
 */
#include "selvane/codecs/trade/ProtoSetOrderStatus.h"

namespace {

using Req = SetOrderStatus_Req;
using Ret = SetOrderStatus_Ret;

// Neither id is required, so a request may carry just one of them. Each entry names its member, so
// table order need not follow the struct.
constexpr ProtoField<Req> kReqBody[] = {
    {"EnvType", &Req::EnvType},
    {"Cookie", &Req::Cookie},
    {"OrderID", &Req::OrderID, kProtoOptional},
    {"LocalID", &Req::LocalID, kProtoOptional},
    {"SetOrderStatus", &Req::SetOrderStatus},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {"OrderID", &Ret::OrderID, kProtoOptional},
    {"LocalID", &Ret::LocalID, kProtoOptional},
    {"SvrResult", &Ret::SvrResult},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::Always};

}  // namespace

CProtoSetOrderStatus::CProtoSetOrderStatus(SetOrderStatus_Req* req, SetOrderStatus_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
