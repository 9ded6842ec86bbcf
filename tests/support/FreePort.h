#pragma once
// Loopback ports that nobody listens on right now, for servers under test that need a port in their
// settings file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

// A socket bound to a port the system picked, and that port.
inline std::pair<int, int> BoundLoopbackSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return {fd, ntohs(address.sin_port)};
}

inline int FreeLoopbackPort() {
    const auto [fd, port] = BoundLoopbackSocket();
    close(fd);
    return port;
}

// Two different ones: both are bound at once, then let go.
inline std::pair<int, int> TwoFreeLoopbackPorts() {
    const auto first = BoundLoopbackSocket();
    const auto second = BoundLoopbackSocket();
    close(first.first);
    close(second.first);
    return {first.second, second.second};
}

}  // namespace testsupport
