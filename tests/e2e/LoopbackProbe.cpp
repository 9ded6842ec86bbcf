#include "LoopbackProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace e2e {

namespace {

int Connect(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool CanConnect(const std::string& ip, int port) {
    const int fd = Connect(ip, port);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

std::string ProbeReply(const std::string& ip, int port, const std::string& request) {
    const int fd = Connect(ip, port);
    if (fd < 0) return {};
    std::string received;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char chunk[4096];
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);  // bounded by SO_RCVTIMEO
            if (n <= 0) break;
            received.append(chunk, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return received;
}

}  // namespace e2e
