#pragma once
// One per connection and direction, held by value in the TCP server's context maps and touched only under
// that direction's lock.
#include <cstddef>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/frame/TransDataInfo.h"

struct SocketIOContext {
    SOCKET socket = INVALID_SOCKET;
    int fd = -1;
    // The blocks handed to the socket, in posting order; the direction's block list owns them.
    std::vector<TransDataInfo*> posted;
    std::size_t sentOffset = 0;  // bytes of posted[0] already sent (a partial send keeps the rest)
};
