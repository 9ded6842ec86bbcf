/*
 * Drives a server over loopback TCP and measures round-trip latency and reply throughput. The
 * probe compares a whole reply, while both measurements only count reply ends in the received
 * stream, so neither depends on reply length. The ping-pong run keeps one request outstanding; the
 * pipelined run keeps a window per connection and multiplexes the sockets with poll. Both carry
 * partial matches from one read to the next in a counter that belongs to a single connection.
 */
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
#include <cstring>
#include <string_view>
#include <vector>

#include "tests/support/LoopbackConnect.h"

namespace {

using Clock = std::chrono::steady_clock;

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed peer
// into a false return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view kEnd = "\r\n\r\n";

// Counts reply ends in a byte stream that arrives in pieces. Outside a partial match it jumps from CR to CR
// with memchr: the client scans every reply byte inside the measured cycle, and a byte-wise scan of long
// replies would make the client, not the host, set the pace.
class EndCounter {
public:
    long Feed(const char* data, std::size_t size) {
        long ends = 0;
        std::size_t i = 0;
        while (i < size) {
            if (m_matched == 0) {
                const void* cr = std::memchr(data + i, kEnd[0], size - i);
                if (cr == nullptr) break;
                i = static_cast<std::size_t>(static_cast<const char*>(cr) - data) + 1;
                m_matched = 1;
                continue;
            }
            const char c = data[i++];
            // A mismatching CR may itself begin an end, so it restarts the match at 1, not 0. In
            // "\r\n\r\r\n\r\n" the count runs 1, 2, 3, 1, 2, 3, 4 and finds the one end.
            m_matched = c == kEnd[m_matched] ? m_matched + 1 : (c == kEnd[0] ? 1 : 0);
            if (m_matched == kEnd.size()) {
                ++ends;
                m_matched = 0;
            }
        }
        return ends;
    }

private:
    // Bytes of the end matched so far, 0 to 3 between calls, so an end split across two reads is
    // still counted.
    std::size_t m_matched = 0;
};

// Reads until at least one more reply has ended; false when the connection fails first.
bool ReceiveReply(int fd, EndCounter& ends) {
    char buffer[65536];
    while (true) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        if (ends.Feed(buffer, static_cast<std::size_t>(n)) > 0) return true;
    }
}

// Reorders the values and needs at least one, since size() - 1 would wrap on an empty vector. The
// index rounds down: 20000 values at 0.99 give 19799.
double Percentile(std::vector<double>& values, double fraction) {
    const std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

}  // namespace

BenchClient::BenchClient(int port, std::string requestLine) : m_port(port), m_request(requestLine + "\r\n") {}

int BenchClient::Connect() const {
    const int fd = testsupport::ConnectLoopback(m_port);
    if (fd < 0) return -1;
    // A silent server makes recv fail after 10 seconds instead of blocking forever.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Exactly one reply to the request line.
bool BenchClient::Probe() {
    const int fd = Connect();
    if (fd < 0) return false;
    // Exchange appends the line ending itself, so the stored one is cut off.
    const std::string reply = Exchange(fd, m_request.substr(0, m_request.size() - 2));
    close(fd);
    const std::size_t end = reply.find(kEnd);
    // The first end must also be the last bytes received; anything read after it fails the probe.
    return end != std::string::npos && end + kEnd.size() == reply.size();
}

std::string BenchClient::Exchange(int fd, const std::string& line) {
    if (!SendAll(fd, line + "\r\n")) return {};
    std::string reply;
    char buffer[4096];
    while (reply.find(kEnd) == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

BenchClient::Latency BenchClient::PingPong(int roundTrips) {
    const int fd = Connect();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(roundTrips));
    EndCounter ends;
    // For 20000 round trips this runs 22000 and records the last 20000.
    for (int i = 0; i < roundTrips + roundTrips / 10; ++i) {
        const auto start = Clock::now();
        if (!SendAll(fd, m_request) || !ReceiveReply(fd, ends)) break;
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
        EndCounter ends;
    };
    std::vector<Connection> conns;
    std::string batch;
    for (int i = 0; i < window; ++i) batch += m_request;
    for (int i = 0; i < connections; ++i) conns.push_back({Connect(), 0, {}});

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
                // The batch holds a full window of requests, so its prefix is always whole
                // requests. With a window of 64 and 30 outstanding, 34 are sent.
                const long add = window - c.outstanding;
                if (!SendAll(c.fd, std::string_view(batch).substr(
                                       0, static_cast<std::size_t>(add) * m_request.size())))
                    return 0;
                c.outstanding += add;
            }
            inFlight += c.outstanding;
        }
        // Once sending time is over, the loop goes on until the requests in flight are answered.
        if (!sending && inFlight == 0) break;
        for (std::size_t i = 0; i < conns.size(); ++i) fds[i] = pollfd{conns[i].fd, POLLIN, 0};
        if (poll(fds.data(), fds.size(), 10000) <= 0) return 0;
        for (std::size_t i = 0; i < conns.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const ssize_t n = recv(conns[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n <= 0) continue;
            Connection& c = conns[i];
            const long done = c.ends.Feed(buffer.data(), static_cast<std::size_t>(n));
            c.outstanding -= done;
            answered += done;
        }
    }
    // Includes the drain after sending stops, because the replies received then are counted too.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (Connection& c : conns) close(c.fd);
    return static_cast<double>(answered) / elapsed;
}
