#pragma once
// How many log lines of one kind each connection may write: at most kMaxLines in any kWindowMs, counted on
// the platform's tick count, so that a client sending bad requests cannot fill the disk through the log.
// The plug-in module asks it before each line on the window thread and drops a connection's count when
// the connection closes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/WinTypes.h"

class CLogLineLimiter {
public:
    static constexpr std::size_t kMaxLines = 20;
    static constexpr std::uint32_t kWindowMs = 1000;

    struct Verdict {
        bool write;             // the line may be written now
        std::uint64_t leftOut;  // with write: the lines of s left out since its last written line
    };
    // Counts a line of s as written when it may be.
    Verdict Admit(SOCKET s);
    void Drop(SOCKET s) { m_connections.erase(s); }
    void Clear() { m_connections.clear(); }

private:
    // The tick counts of the connection's last kMaxLines written lines; next is the oldest once all are
    // used.
    struct Connection {
        std::array<std::uint32_t, kMaxLines> written{};
        std::size_t used = 0;
        std::size_t next = 0;
        std::uint64_t leftOut = 0;
    };
    std::unordered_map<SOCKET, Connection> m_connections;
};
