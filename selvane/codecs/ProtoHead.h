#pragma once
// Header part of every message record. Message records derive from it and add their body members.
#include <cstdint>
#include <string>

struct ProtoHead {
    std::int32_t Version = 1;
    std::int32_t Protocol = 0;
    std::int64_t ErrCode = 0;
    std::string ErrDesc;  // UTF-8

    bool operator==(const ProtoHead&) const = default;
};
