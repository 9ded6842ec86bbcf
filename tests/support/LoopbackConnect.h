#pragma once
// Opens a TCP connection to a loopback port, for the tests' and benchmarks' own clients.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

// With TCP_NODELAY, to ip (127.0.0.1 unless another loopback address is given); a buffer size above 0 is
// set before connecting, so that the window the client offers is small from the start. -1 when the
// connection fails.
inline int ConnectLoopbackAt(const char* ip, int port, int receiveBuffer = 0, int sendBuffer = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, ip, &address.sin_addr) != 1) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (sendBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline int ConnectLoopback(int port, int receiveBuffer = 0, int sendBuffer = 0) {
    return ConnectLoopbackAt("127.0.0.1", port, receiveBuffer, sendBuffer);
}

}  // namespace testsupport
