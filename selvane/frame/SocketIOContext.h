#pragma once
// One per connection and direction, held by value in the TCP server's context maps and touched only under
// that direction's lock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/frame/TransDataInfo.h"

struct SocketIOContext {
    SOCKET socket = INVALID_SOCKET;
    int fd = -1;
    // The blocks handed to the socket, in posting order; the direction's block list owns them.
    std::vector<TransDataInfo*> posted;
    std::size_t sentOffset = 0;  // bytes of posted[0] already sent (a partial send keeps the rest)
    // Send side: a thread is writing the posted blocks without the lock; the context and its blocks stay
    // until it is done.
    bool writing = false;

    // Send side only: what the client has not taken yet, and what that means for the connection.
    std::size_t queued = 0;   // bytes queued and not yet sent
    bool readPaused = false;  // its requests are not read until the queue is short again
    bool longQueue = false;   // the queue is long since longSince (a tick count)
    std::uint32_t longSince = 0;
    bool notReading = false;  // to be closed by the send thread; nothing more is queued
};
