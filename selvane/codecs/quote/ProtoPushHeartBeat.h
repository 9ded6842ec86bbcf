#pragma once
// Codec of the heartbeat push (1036): the host's time stamp.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/PushHeartBeatRecords.h"

class CProtoPushHeartBeat : public CProtoFlatCodec<PushHeartBeat_Req, PushHeartBeat_Ret> {
public:
    explicit CProtoPushHeartBeat(PushHeartBeat_Req* req = nullptr, PushHeartBeat_Ret* ret = nullptr);
};
