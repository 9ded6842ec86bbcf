/*
 * Describes the global-state message as two flat tables, without arrays, for CProtoFlatCodec.
 */
#include "selvane/codecs/quote/ProtoGlobalState.h"

namespace {

using Req = GlobalState_Req;
using Ret = GlobalState_Ret;

// Clients may leave StateType out; a fresh record has 0 there.
constexpr ProtoField<Req> kReqBody[] = {
    {"StateType", &Req::StateType, kProtoOptional},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market_HK", &Ret::Market_HK},
    {"Market_US", &Ret::Market_US},
    {"Market_SH", &Ret::Market_SH},
    {"Market_SZ", &Ret::Market_SZ},
    {"Market_HKFuture", &Ret::Market_HKFuture},
    {"Quote_Logined", &Ret::Quote_Logined},
    {"Trade_Logined", &Ret::Trade_Logined},
    {"TimeStamp", &Ret::TimeStamp},
    {"Version", &Ret::Version},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoGlobalState::CProtoGlobalState(GlobalState_Req* req, GlobalState_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
