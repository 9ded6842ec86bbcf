#pragma once
// Records of the heartbeat push (1036).
#include <cstdint>

#include "selvane/codecs/ProtoHead.h"

struct PushHeartBeat_Req : ProtoHead {
    std::int32_t Reserved = 0;
};

struct PushHeartBeat_Ret : ProtoHead {
    std::int64_t TimeStamp = 0;  // the host's time stamp
};
