#pragma once
// Records of the user-switch message (1037).
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct SwitchUser_Req : ProtoHead {
    std::int32_t Cookie = 0;
    std::int64_t UserID = 0;
    std::string PasswordMD5;  // a credential: never logged
};

struct SwitchUser_Ret : ProtoHead {
    std::int32_t Cookie = 0;
};
