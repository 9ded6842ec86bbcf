/*
 * Maps the unlock request and its reply onto their records through two tables that the base codec
 * follows.
 */
#include "selvane/codecs/trade/ProtoUnlockTrade.h"

namespace {

using Req = UnlockTrade_Req;
using Ret = UnlockTrade_Ret;

// Both password forms are optional, so a request may carry either one alone.
constexpr ProtoField<Req> kReqBody[] = {
    {"Cookie", &Req::Cookie},
    {"Password", &Req::Password, kProtoOptional},
    {"PasswordMD5", &Req::PasswordMD5, kProtoOptional},
};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Cookie", &Ret::Cookie},
    {"SvrResult", &Ret::SvrResult},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::Always};

}  // namespace

CProtoUnlockTrade::CProtoUnlockTrade(UnlockTrade_Req* req, UnlockTrade_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
