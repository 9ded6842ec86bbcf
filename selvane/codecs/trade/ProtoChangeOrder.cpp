/*
 * Describes the change-order bodies as two constant field tables and hands them to the flat codec
 * base. OrderID and LocalID are marked optional in the request but not in the reply.
 */
#include "selvane/codecs/trade/ProtoChangeOrder.h"

namespace {

using Req = ChangeOrder_Req;
using Ret = ChangeOrder_Ret;

constexpr ProtoField<Req> kReqBody[] = {
    {"EnvType", &Req::EnvType}, {"Cookie", &Req::Cookie}, {"OrderID", &Req::OrderID, kProtoOptional},
    {"Price", &Req::Price},     {"Qty", &Req::Qty},       {"LocalID", &Req::LocalID, kProtoOptional},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType}, {"Cookie", &Ret::Cookie},       {"OrderID", &Ret::OrderID},
    {"LocalID", &Ret::LocalID}, {"SvrResult", &Ret::SvrResult},
};

// Always keeps Cookie, both ids and SvrResult in a reply that reports an error.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::Always};

}  // namespace

CProtoChangeOrder::CProtoChangeOrder(ChangeOrder_Req* req, ChangeOrder_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
