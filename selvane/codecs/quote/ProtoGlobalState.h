#pragma once
// Codec of the global-state message (1029): market states, login flags, time stamp and host version.
#include "selvane/codecs/quote/GlobalStateRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoGlobalState : public CProtoFlatCodec<GlobalState_Req, GlobalState_Ret> {
public:
    explicit CProtoGlobalState(GlobalState_Req* req = nullptr, GlobalState_Ret* ret = nullptr);
};
