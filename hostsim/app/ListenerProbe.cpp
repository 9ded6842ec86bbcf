/*
 * Walks the process's own descriptor folder and asks the kernel about each entry until one is a
 * listening IPv4 socket bound to exactly the wanted address and port. The texts are turned into
 * numbers first, and one that does not convert gives false before any descriptor is looked at.
 */
#include "hostsim/app/ListenerProbe.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <optional>

namespace hostsim {

namespace {

constexpr const char* kOwnDescriptors = "/proc/self/fd";
constexpr int kHighestPort = 65535;

// Digits only, 1-65535: the port texts that can be listened on.
std::optional<int> PortOf(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checked after each digit, so value cannot overflow however long the text is: 65536 is
        // refused at its fifth digit.
        if (value > kHighestPort) {
            return std::nullopt;
        }
    }
    return value >= 1 ? std::optional<int>(value) : std::nullopt;
}

bool ListensOn(int fd, const sockaddr_in& wanted) {
    int listening = 0;
    socklen_t size = sizeof listening;
    // On a descriptor that is no socket getsockopt fails, which rules out files and pipes.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
        return false;
    }
    sockaddr_in bound{};
    socklen_t boundSize = sizeof bound;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundSize) == 0 &&
           bound.sin_family == AF_INET && bound.sin_port == wanted.sin_port &&
           bound.sin_addr.s_addr == wanted.sin_addr.s_addr;
}

}  // namespace

bool ProcessListensOn(const ListenAddress& address) {
    sockaddr_in wanted{};
    std::optional<int> port = PortOf(address.port);
    if (!port || inet_pton(AF_INET, address.ip.c_str(), &wanted.sin_addr) != 1) {
        return false;
    }
    wanted.sin_port = htons(static_cast<std::uint16_t>(*port));
    DIR* descriptors = opendir(kOwnDescriptors);
    if (descriptors == nullptr) {
        return false;
    }
    bool found = false;
    while (dirent* entry = readdir(descriptors)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips . and .., which hold no number, and the descriptor that opendir itself uses.
        if (end != entry->d_name && *end == '\0' && fd != dirfd(descriptors) &&
            ListensOn(static_cast<int>(fd), wanted)) {
            found = true;
            break;
        }
    }
    closedir(descriptors);
    return found;
}

}  // namespace hostsim
