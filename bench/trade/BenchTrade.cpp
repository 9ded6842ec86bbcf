// Round trip and throughput of a place order in HK simulated trading, the broker answering with no delay,
// against the 403 road of the same plug-in in the same run. The plug-in runs as a host runs it, in the
// simulated host of the test harness (a copy of libselvane.so on a window thread of this process); the
// client measures over loopback TCP. Each request line is sent as is; a reply is counted at its
// "\r\n\r\n".
//
// Usage: bench_trade [round trips] [seconds per throughput run] [rounds]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/PluginHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindow = 64;  // requests in flight per connection when pipelining
constexpr std::string_view kTerminator = "\r\n\r\n";

// A buy of one lot at the lowest price step: cheap enough that the account never runs out of money.
const std::string kPlaceOrder =
    R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"1","OrderSide":"0",)"
    R"("OrderType":"0","Price":"1","Qty":"5000","StockCode":"13999"}})"
    "\r\n";
const std::string kRoad403 = R"({"Protocol":"8000","Version":"1"})"
                             "\r\n";

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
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

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Counts whole replies in what a connection receives; a terminator may be split between two reads.
class ReplyCounter {
public:
    explicit ReplyCounter(int fd) : m_fd(fd) {}
    // Blocks until at least one more reply has come; the number that came, 0 when the connection failed.
    int ReadReplies() {
        char buffer[65536];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        m_tail.append(buffer, static_cast<std::size_t>(n));
        int replies = 0;
        std::size_t at = 0;
        for (std::size_t end; (end = m_tail.find(kTerminator, at)) != std::string::npos; at = end + kTerminator.size())
            ++replies;
        m_tail.erase(0, at);
        return replies;
    }

private:
    int m_fd;
    std::string m_tail;
};

struct Latency {
    double p50Us = 0;
    double p99Us = 0;
};

double Percentile(std::vector<double>& values, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

Latency PingPong(int port, const std::string& request, int roundTrips) {
    const int fd = Connect(port);
    ReplyCounter counter(fd);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(roundTrips));
    for (int i = 0; i < roundTrips; ++i) {
        const auto start = Clock::now();
        if (!SendAll(fd, request)) break;
        int got = 0;
        while (got == 0) {
            got = counter.ReadReplies();
            if (got == 0 && errno != EINTR) break;
        }
        if (got == 0) break;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(fd);
    if (us.empty()) return {};
    return {Percentile(us, 0.5), Percentile(us, 0.99)};
}

// Replies per second with kWindow requests in flight on each connection.
double Pipelined(int port, const std::string& request, int connections, double seconds) {
    std::atomic<long long> replies{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::string window;
    for (int i = 0; i < kWindow; ++i) window += request;
    const auto start = Clock::now();
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            const int fd = Connect(port);
            ReplyCounter counter(fd);
            long long inFlight = SendAll(fd, window) ? kWindow : 0;
            while (inFlight > 0) {
                const int got = counter.ReadReplies();
                if (got == 0) break;
                replies += got;
                inFlight -= got;
                if (stop.load()) continue;
                std::string more;
                for (int i = 0; i < got; ++i) more += request;
                if (!SendAll(fd, more)) break;
                inFlight += got;
            }
            close(fd);
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));  // the measured interval itself
    const long long counted = replies.load();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (std::thread& t : threads) t.join();
    return static_cast<double>(counted) / elapsed;
}

struct Figures {
    Latency latency;
    double one = 0;
    double sixteen = 0;
};

Figures Measure(int port, const std::string& request, int roundTrips, double seconds) {
    Figures figures;
    figures.latency = PingPong(port, request, roundTrips);
    figures.one = Pipelined(port, request, 1, seconds);
    figures.sixteen = Pipelined(port, request, 16, seconds);
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures MedianOf(const std::vector<Figures>& runs) {
    std::vector<double> p50, p99, one, sixteen;
    for (const Figures& f : runs) {
        p50.push_back(f.latency.p50Us);
        p99.push_back(f.latency.p99Us);
        one.push_back(f.one);
        sixteen.push_back(f.sixteen);
    }
    return {{Median(p50), Median(p99)}, Median(one), Median(sixteen)};
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    hostsim::SimHostOptions options;
    options.broker.answerMs = 0;
    options.broker.fill = hostsim::FillMode::None;
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    if (!plugin.Start(error)) {
        std::fprintf(stderr, "bench_trade: %s\n", error.c_str());
        return 1;
    }
    std::vector<Figures> placeRuns;
    std::vector<Figures> roadRuns;
    for (int round = 0; round < rounds; ++round) {
        roadRuns.push_back(Measure(plugin.Port(), kRoad403, roundTrips, seconds));
        placeRuns.push_back(Measure(plugin.Port(), kPlaceOrder, roundTrips, seconds));
    }
    const Figures place = MedianOf(placeRuns);
    const Figures road = MedianOf(roadRuns);
    std::printf("median of %d rounds; pipelined with %d requests in flight per connection\n", rounds, kWindow);
    std::printf("%-30s %10s %10s %14s %14s\n", "request", "p50 us", "p99 us", "1 conn req/s", "16 conn req/s");
    std::printf("%-30s %10.1f %10.1f %14.0f %14.0f\n", "403 road", road.latency.p50Us, road.latency.p99Us, road.one,
                road.sixteen);
    std::printf("%-30s %10.1f %10.1f %14.0f %14.0f\n", "place order HK simulated", place.latency.p50Us,
                place.latency.p99Us, place.one, place.sixteen);
    std::printf("place/403: p50 %.2fx (target <= 1.5), throughput 1 conn %.2f, 16 conn %.2f (target >= 0.5)\n",
                place.latency.p50Us / road.latency.p50Us, place.one / road.one, place.sixteen / road.sixteen);
    std::printf("orders placed at the broker: %zu\n", plugin.Host().Broker().Orders(hostsim::kHKSimulatedAccount).size());
    plugin.Stop();
    return 0;
}
