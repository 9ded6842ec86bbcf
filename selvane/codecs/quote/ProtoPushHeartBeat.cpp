/*
 * Binds the heartbeat's two one-row tables to a flat codec.
 */
#include "selvane/codecs/quote/ProtoPushHeartBeat.h"

namespace {

using Req = PushHeartBeat_Req;
using Ret = PushHeartBeat_Ret;

// Optional, so a request body without Reserved still reads.
constexpr ProtoField<Req> kReqBody[] = {
    {"Reserved", &Req::Reserved, kProtoOptional},
};

// Required: a successful reply without TimeStamp does not read.
constexpr ProtoField<Ret> kRetBody[] = {
    {"TimeStamp", &Ret::TimeStamp},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushHeartBeat::CProtoPushHeartBeat(PushHeartBeat_Req* req, PushHeartBeat_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
