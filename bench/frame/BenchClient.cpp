#include "BenchClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool SendAll(int fd, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveExactly(int fd, std::size_t count) {
    char buffer[4096];
    while (count > 0) {
        const ssize_t n = recv(fd, buffer, std::min(count, sizeof buffer), 0);
        if (n <= 0) return false;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

double Percentile(std::vector<double>& values, double fraction) {
    const std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

}  // namespace

BenchClient::BenchClient(int port)
    : m_port(port),
      m_request(R"({"Protocol":"8000","Version":"1"})"
                "\r\n") {}

int BenchClient::Connect() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

bool BenchClient::Probe() {
    const int fd = Connect();
    if (fd < 0 || !SendAll(fd, m_request)) return false;
    std::string reply;
    char buffer[4096];
    while (reply.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    const std::size_t end = reply.find("\r\n\r\n");
    m_replyLength = end == std::string::npos ? 0 : end + 4;
    return m_replyLength == reply.size() && m_replyLength > 0;
}

BenchClient::Latency BenchClient::PingPong(int roundTrips) {
    const int fd = Connect();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(roundTrips));
    for (int i = 0; i < roundTrips + roundTrips / 10; ++i) {
        const auto start = Clock::now();
        if (!SendAll(fd, m_request) || !ReceiveExactly(fd, m_replyLength)) break;
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (i >= roundTrips / 10) micros.push_back(us);  // the first tenth warms up
    }
    close(fd);
    if (micros.empty()) return {0, 0};
    return {Percentile(micros, 0.50), Percentile(micros, 0.99)};
}

double BenchClient::Pipelined(int connections, int window, double seconds) {
    struct Connection {
        int fd;
        long outstanding;
        std::size_t partial;  // bytes of a reply already read
    };
    std::vector<Connection> conns;
    std::string batch;
    for (int i = 0; i < window; ++i) batch += m_request;
    for (int i = 0; i < connections; ++i) conns.push_back({Connect(), 0, 0});

    const auto start = Clock::now();
    const auto stopSending = start + std::chrono::duration<double>(seconds);
    long answered = 0;
    std::vector<pollfd> fds(conns.size());
    std::vector<char> buffer(1 << 20);
    while (true) {
        const bool sending = Clock::now() < stopSending;
        long inFlight = 0;
        for (Connection& c : conns) {
            // Refill to the full window once half of it has been answered.
            if (sending && c.outstanding <= window / 2) {
                const long add = window - c.outstanding;
                if (!SendAll(c.fd, std::string_view(batch).substr(
                                       0, static_cast<std::size_t>(add) * m_request.size())))
                    return 0;
                c.outstanding += add;
            }
            inFlight += c.outstanding;
        }
        if (!sending && inFlight == 0) break;
        for (std::size_t i = 0; i < conns.size(); ++i) fds[i] = pollfd{conns[i].fd, POLLIN, 0};
        if (poll(fds.data(), fds.size(), 10000) <= 0) return 0;
        for (std::size_t i = 0; i < conns.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const ssize_t n = recv(conns[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n <= 0) continue;
            Connection& c = conns[i];
            c.partial += static_cast<std::size_t>(n);
            const long done = static_cast<long>(c.partial / m_replyLength);
            c.partial %= m_replyLength;
            c.outstanding -= done;
            answered += done;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (Connection& c : conns) close(c.fd);
    return static_cast<double>(answered) / elapsed;
}
