#pragma once
// Codec of the user-switch message (1037): cookie, user and password digest; the reply echoes the cookie.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/SwitchUserRecords.h"

class CProtoSwitchUser : public CProtoFlatCodec<SwitchUser_Req, SwitchUser_Ret> {
public:
    explicit CProtoSwitchUser(SwitchUser_Req* req = nullptr, SwitchUser_Ret* ret = nullptr);
};
