/*
 * Describes the user-switch message for a flat codec; the cookie is the whole reply body.
 */
#include "selvane/codecs/quote/ProtoSwitchUser.h"

namespace {

using Req = SwitchUser_Req;
using Ret = SwitchUser_Ret;

// Cookie may be absent, but a request without UserID or PasswordMD5 does not read.
constexpr ProtoField<Req> kReqBody[] = {
    {"Cookie", &Req::Cookie, kProtoOptional},
    {"UserID", &Req::UserID},
    {"PasswordMD5", &Req::PasswordMD5},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Cookie", &Ret::Cookie},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoSwitchUser::CProtoSwitchUser(SwitchUser_Req* req, SwitchUser_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
