// What a day's orders cost the plug-in's window thread: fills the HK simulated account and the US account
// of the simulated broker with many filled orders, then measures, on fresh connections, one subscription to
// every order and deal with FirstPush (6100 / 7100) and the order and deal list queries (6008, 6010, 7008,
// 7010): the window thread's CPU time per order, the wall time and the bytes received. The plug-in runs in
// the simulated host of the test harness (no call record, answers without delay, the market frozen), so
// the window thread does nothing else meanwhile. The median of the rounds is reported.
//
// Usage: bench_firstpush [orders per account] [rounds] [protocols measured, e.g. 6100,7100; default all]
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/broker/BrokerCodes.h"
#include "support/LoopbackConnect.h"
#include "support/PluginHarness.h"

namespace {

constexpr std::string_view kEnd = "\r\n\r\n";
constexpr auto kFillWait = std::chrono::seconds(120);

struct Market {
    const char* name;
    hostsim::AccountKey account;
    int env;
    int sub;
    int orders;
    int deals;
    const wchar_t* code;
    std::int64_t price;
    std::int64_t qty;
    bool unlock;
};

// Cheap enough that the account never runs out of money; --fill all fills them at their price.
const Market kMarkets[] = {
    {"HK", hostsim::kHKSimulatedAccount, 1, 6100, 6008, 6010, L"13999", 10, 5000, false},
    {"US", hostsim::kUSRealAccount, 0, 7100, 7008, 7010, L"PNSL", 1000, 1, true},
};

std::string Request(int protocol, const std::string& param) {
    return R"({"Version":"1","Protocol":")" + std::to_string(protocol) + R"(","ReqParam":{)" + param +
           "}}\r\n";
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What came back up to and including the message that carries the awaited protocol.
struct Received {
    std::size_t bytes = 0;
    long messages = 0;
    bool done = false;
};

// Reads messages until one of the protocol arrives (pushes before it are counted).
Received ReadUntil(int fd, int protocol) {
    const std::string mark = "\"Protocol\":\"" + std::to_string(protocol) + "\"";
    Received got;
    std::string pending;
    std::vector<char> buffer(1 << 20);
    while (!got.done) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return got;
        got.bytes += static_cast<std::size_t>(n);
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find(kEnd, start)) != std::string::npos;
             start = end + kEnd.size()) {
            ++got.messages;
            if (std::string_view(pending).substr(start, end - start).find(mark) != std::string_view::npos)
                got.done = true;
        }
        pending.erase(0, start);
    }
    return got;
}

double ThreadCpuUs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Figure {
    double cpuUs = 0;
    double wallUs = 0;
    std::size_t bytes = 0;
    long messages = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Bench {
public:
    Bench(e2e::PluginHarness& plugin, clockid_t windowClock) : m_plugin(plugin), m_windowClock(windowClock) {}

    // One request on a new connection (unlocked first where the market needs it), until its reply.
    bool Measure(const Market& market, int protocol, const std::string& param, Figure& figure) {
        const int fd = testsupport::ConnectLoopback(m_plugin.Port());
        if (fd < 0) return false;
        timeval limit{60, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        bool ok = true;
        if (market.unlock) {
            ok =
                SendAll(fd, Request(6006, R"("Cookie":"1","Password":"123456")")) && ReadUntil(fd, 6006).done;
        }
        const double cpu = ThreadCpuUs(m_windowClock);
        const auto start = std::chrono::steady_clock::now();
        Received got;
        if (ok) ok = SendAll(fd, Request(protocol, param)) && (got = ReadUntil(fd, protocol)).done;
        figure.wallUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        figure.cpuUs = ThreadCpuUs(m_windowClock) - cpu;
        figure.bytes = got.bytes;
        figure.messages = got.messages;
        m_open.push_back(fd);
        return ok;
    }
    // Connections stay open until the end, so that no close is handled while another request is measured.
    ~Bench() {
        for (const int fd : m_open) close(fd);
    }

private:
    e2e::PluginHarness& m_plugin;
    clockid_t m_windowClock;
    std::vector<int> m_open;
};

bool Fill(hostsim::Broker& broker, const Market& market, int orders) {
    for (int i = 0; i < orders; ++i) {
        if (!broker
                 .PlaceOrder(market.account, hostsim::BROKER_TYPE_LIMIT, hostsim::BROKER_SIDE_BUY,
                             market.code, market.price, market.qty)
                 .accepted)
            return false;
    }
    return broker.WaitUntil(kFillWait, [&] {
        const auto placed = broker.Orders(market.account);
        return std::count_if(placed.begin(), placed.end(), [](const hostsim::BrokerOrder& order) {
                   return order.status == hostsim::BROKER_STATUS_FILLED;
               }) >= orders;
    });
}

void Print(const char* name, const std::vector<Figure>& runs, std::size_t orders) {
    std::vector<double> cpu, wall;
    for (const Figure& f : runs) {
        cpu.push_back(f.cpuUs);
        wall.push_back(f.wallUs);
    }
    const Figure& last = runs.back();
    std::printf("%-34s %10.0f %10.2f %10.0f %10ld %12zu\n", name, Median(cpu),
                Median(cpu) / static_cast<double>(orders), Median(wall) / 1000, last.messages, last.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const int orders = argc > 1 ? std::atoi(argv[1]) : 15000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string only = argc > 3 ? argv[3] : std::string{};

    hostsim::SimHostOptions options;
    options.answerMs = 0;
    options.recordCalls = false;
    options.tickMs = 0;
    options.heartbeatMs = 0;
    options.broker.fill = hostsim::FillMode::All;
    options.broker.hkServerIdMs = 0;
    options.broker.usServerIdMs = 0;
    options.broker.keepRequests = false;
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    if (!plugin.Start(error)) {
        std::fprintf(stderr, "bench_firstpush: %s\n", error.c_str());
        return 1;
    }
    clockid_t windowClock{};
    plugin.RunOnWindowThread([&] { pthread_getcpuclockid(pthread_self(), &windowClock); });
    hostsim::Broker& broker = plugin.Host().Broker();
    for (const Market& market : kMarkets) {
        if (!Fill(broker, market, orders)) {
            std::fprintf(stderr, "bench_firstpush: the %s account did not fill %d orders\n", market.name,
                         orders);
            return 1;
        }
    }

    Bench bench(plugin, windowClock);
    std::printf("median of %d rounds, window-thread CPU\n", rounds);
    std::printf("%-34s %10s %10s %10s %10s %12s\n", "request", "cpu us", "us/order", "wall ms", "messages",
                "bytes");
    for (const Market& market : kMarkets) {
        const std::size_t held = broker.Orders(market.account).size();
        const std::size_t deals = broker.Deals(market.account).size();
        std::printf("%s: %zu orders, %zu deals\n", market.name, held, deals);
        const std::string env = R"("EnvType":")" + std::to_string(market.env) + R"(","Cookie":"7")";
        struct Row {
            std::string name;
            int protocol;
            std::string param;
        };
        const Row rows[] = {
            {std::to_string(market.sub) + " all, FirstPush", market.sub,
             env + R"(,"OrderID":"","SubOrder":"1","SubDeal":"1","FirstPush":"1")"},
            {std::to_string(market.orders) + " order list", market.orders, env},
            {std::to_string(market.deals) + " deal list", market.deals, env},
        };
        for (const Row& row : rows) {
            if (!only.empty() && only.find(std::to_string(row.protocol)) == std::string::npos) continue;
            std::vector<Figure> runs(static_cast<std::size_t>(rounds));
            for (Figure& run : runs) {
                if (!bench.Measure(market, row.protocol, row.param, run)) {
                    std::fprintf(stderr, "bench_firstpush: no reply to %s\n", row.name.c_str());
                    return 1;
                }
            }
            Print(row.name.c_str(), runs, held);
        }
    }
    return 0;
}
