#pragma once
#include <cstddef>
#include <vector>

#include "platform/WinTypes.h"

struct TransDataInfo;

// One per connection and direction: the blocks currently handed to the socket.
struct SocketIOContext {
    SOCKET socket = INVALID_SOCKET;
    int fd = -1;
    std::vector<TransDataInfo*> posted;  // in posting order
    std::size_t sentOffset = 0;          // bytes of posted[0] already sent (a partial send keeps the rest)
};
