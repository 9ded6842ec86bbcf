/*
 * Probes a TCP listener from the client side and counts this process's listening sockets through
 * /proc. CanConnect and ProbeReply each open a fresh connection through Connect and close it
 * before they return, so nothing is kept between calls. The count joins two kernel views: the
 * inodes in the TCP tables and the sockets behind the process's own descriptors.
 */
#include "LoopbackProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace e2e {

namespace {

// Returns a connected descriptor that the caller must close, or -1 with nothing left open. Takes
// dotted IPv4 text only: a host name fails in inet_pton before a socket exists.
int Connect(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // On Linux the send timeout bounds connect too, so it has to be set before that call.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

constexpr const char* kListenState = "0A";

// Socket inodes in the LISTEN state from one of the kernel's TCP tables.
void AddListeningInodes(const char* table, std::set<std::string>& inodes) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // The queue and timer columns are pairs joined by a colon, so each reads as one field and
        // the inode is the tenth.
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        if (state == kListenState) inodes.insert(inode);
    }
}

}  // namespace

// The tables cover the whole network namespace; matching them against /proc/self/fd narrows the
// count to this process.
int ListeningSocketsOfThisProcess() {
    std::set<std::string> listening;
    AddListeningInodes("/proc/net/tcp", listening);
    AddListeningInodes("/proc/net/tcp6", listening);
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        // For "socket:[4321]", 13 characters long, substr(8, 4) leaves 4321.
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // "socket:[INODE]"
        if (!ec && target.rfind("socket:[", 0) == 0 &&
            listening.count(target.substr(8, target.size() - 9)) != 0)
            ++count;
    }
    return count;
}

bool CanConnect(const std::string& ip, int port) {
    const int fd = Connect(ip, port);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

std::string ProbeReply(const std::string& ip, int port, const std::string& request) {
    const int fd = Connect(ip, port);
    if (fd < 0) return {};
    std::string received;
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would end
    // the test process.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char chunk[4096];
        // A close, an error or a timeout ends the loop, and what arrived until then is still
        // returned.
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
