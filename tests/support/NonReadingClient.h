#pragma once
// A client that registers for pushes and never reads them, for the tests and benchmarks that put the
// plug-in under push pressure: it writes its requests, waits for the server to cut it, and then connects and
// writes them again, until told to stop.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "support/LoopbackConnect.h"

namespace testsupport {

// Writes all of bytes without reading; false once the server closed the connection or stop is set.
inline bool WriteWithoutReading(int fd, std::string_view bytes, const std::atomic<bool>& stop) {
    while (!bytes.empty() && !stop) {
        pollfd p{fd, POLLOUT | POLLRDHUP, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return false;
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) return false;
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
}

// Writes lines on a connection with a small receive buffer and never reads; each time the server cuts it,
// counts the cut and starts again on a new connection. Returns at stop (or when no connection can be made).
inline void FloodWithoutReading(int port, const std::string& lines, const std::atomic<bool>& stop,
                                std::atomic<int>& cuts) {
    constexpr int kSmallReceiveBuffer = 4096;
    while (!stop) {
        const int fd = ConnectLoopback(port, kSmallReceiveBuffer);
        if (fd < 0) return;
        if (WriteWithoutReading(fd, lines, stop)) {
            pollfd p{fd, POLLRDHUP, 0};
            while (!stop && (poll(&p, 1, 100) <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)) {
            }
        }
        if (!stop) ++cuts;
        close(fd);
    }
}

}  // namespace testsupport
