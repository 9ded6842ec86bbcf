#pragma once
// Records of the global-state message (1029).
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct GlobalState_Req : ProtoHead {
    std::int32_t StateType = 0;
};

// The body member Version (the host's version text) hides the header's; that one is ProtoHead::Version.
struct GlobalState_Ret : ProtoHead {
    std::int32_t Market_HK = 0;
    std::int32_t Market_US = 0;
    std::int32_t Market_SH = 0;
    std::int32_t Market_SZ = 0;
    std::int32_t Market_HKFuture = 0;
    std::int32_t Quote_Logined = 0;
    std::int32_t Trade_Logined = 0;
    std::int64_t TimeStamp = 0;
    std::wstring Version;
};
