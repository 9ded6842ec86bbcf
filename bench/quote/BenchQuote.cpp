// Round trip and throughput of the basic-price (1001) and order-book (1002) requests for a subscribed stock,
// against the 403 road, all through vorn-host with the plug-in; then vorn-host's CPU use while 16
// connections hold subscriptions, with the market frozen (--tick-ms 0) and with its default clock.
//
// The roads take turns for several rounds (the machine may be shared) and the median of each figure is
// reported.
//
// Usage: bench_quote [round trips] [seconds per throughput run] [idle seconds] [rounds]
// BENCH_QUOTE_ROAD=TEXT measures only the roads whose name holds TEXT (to profile one road's host).
// Besides the client's figures, each pipelined run reports the CPU time of vorn-host's main thread (the
// plug-in's window thread) per reply, from the scheduler's nanosecond account of that thread, and the
// client's own CPU time per reply, which shows when the client rather than the host limits a run.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"

namespace {

constexpr int kWindow = 64;  // requests in flight per connection when pipelining
constexpr int kIdleConnections = 16;

const std::string k403 = R"({"Protocol":"8000","Version":"1"})";
const std::string k1001 =
    R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})";
const std::string k1002 =
    R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})";

std::string Subscribe(int kind) {
    return R"({"Version":"1","Protocol":"1005","ReqParam":{"StockSubType":")" + std::to_string(kind) +
           R"(","Market":"1","StockCode":"00700"}})";
}

struct Road {
    const char* name;
    const std::string* line;
};

const Road kRoads[] = {{"403 road", &k403}, {"1001 basic price", &k1001}, {"1002 gears", &k1002}};

struct Figures {
    BenchClient::Latency latency{};
    double oneConnection = 0;
    double sixteenConnections = 0;
    double oneConnectionCpuUs = 0;  // window-thread CPU per reply
    double sixteenConnectionsCpuUs = 0;
    double oneConnectionClientUs = 0;  // the client's CPU per reply, to show when the client limits the run
    double sixteenConnectionsClientUs = 0;
};

// Nanoseconds the thread has run so far (first field of its schedstat); 0 when it cannot be read.
double ThreadCpuNs(pid_t pid, pid_t tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
}

// CPU nanoseconds the calling thread has used.
double OwnCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Replies per second of a pipelined run, and the window thread's and the client's CPU microseconds per
// reply.
std::tuple<double, double, double> PipelinedWithCpu(BenchClient& client, pid_t host, int connections,
                                                    double seconds) {
    const double cpuBefore = ThreadCpuNs(host, host);
    const double clientBefore = OwnCpuNs();
    const auto start = std::chrono::steady_clock::now();
    const double rate = client.Pipelined(connections, kWindow, seconds);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double replies = rate * elapsed;
    const double cpuUs = (ThreadCpuNs(host, host) - cpuBefore) / 1000.0;
    const double clientUs = (OwnCpuNs() - clientBefore) / 1000.0;
    if (replies <= 0) return {rate, 0, 0};
    return {rate, cpuUs / replies, clientUs / replies};
}

bool Measure(int port, pid_t host, const std::string& line, int roundTrips, double seconds,
             Figures& figures) {
    BenchClient client(port, line);
    if (!client.Probe()) return false;
    figures.latency = client.PingPong(roundTrips);
    std::tie(figures.oneConnection, figures.oneConnectionCpuUs, figures.oneConnectionClientUs) =
        PipelinedWithCpu(client, host, 1, seconds);
    std::tie(figures.sixteenConnections, figures.sixteenConnectionsCpuUs,
             figures.sixteenConnectionsClientUs) = PipelinedWithCpu(client, host, 16, seconds);
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures Median(const std::vector<Figures>& runs) {
    std::vector<double> p50, p99, one, sixteen, oneCpu, sixteenCpu, oneClient, sixteenClient;
    for (const Figures& f : runs) {
        p50.push_back(f.latency.p50Us);
        p99.push_back(f.latency.p99Us);
        one.push_back(f.oneConnection);
        sixteen.push_back(f.sixteenConnections);
        oneCpu.push_back(f.oneConnectionCpuUs);
        sixteenCpu.push_back(f.sixteenConnectionsCpuUs);
        oneClient.push_back(f.oneConnectionClientUs);
        sixteenClient.push_back(f.sixteenConnectionsClientUs);
    }
    return {{Median(p50), Median(p99)}, Median(one),       Median(sixteen),      Median(oneCpu),
            Median(sixteenCpu),         Median(oneClient), Median(sixteenClient)};
}

// A connection that holds the subscriptions the requests need; -1 when the host refused one.
int HoldSubscriptions(int port, const std::vector<int>& kinds) {
    BenchClient client(port);
    const int fd = client.ConnectIdle();
    for (int kind : kinds) {
        const std::string reply = BenchClient::Exchange(fd, Subscribe(kind));
        if (reply.find(R"("ErrCode":"0")") == std::string::npos) {
            std::fprintf(stderr, "bench_quote: subscription %d refused: %s\n", kind, reply.c_str());
            close(fd);
            return -1;
        }
    }
    return fd;
}

// BENCH_HOST and BENCH_PLUGIN replace the built ones (to compare two builds in one run).
std::unique_ptr<ServerProcess> StartHost(const std::vector<std::string>& options = {}) {
    const char* host = std::getenv("BENCH_HOST");
    const char* plugin = std::getenv("BENCH_PLUGIN");
    return ServerProcess::StartHost(host != nullptr ? host : VORN_HOST_PATH,
                                    plugin != nullptr ? plugin : SELVANE_PLUGIN_PATH, options);
}

void PrintIdleShare(const char* what, const std::vector<std::string>& options, int idleSeconds) {
    auto host = StartHost(options);
    if (host == nullptr) {
        std::printf("vorn-host %s: did not start\n", what);
        return;
    }
    std::vector<int> open;
    for (int i = 0; i < kIdleConnections; ++i)
        open.push_back(HoldSubscriptions(host->Port(), {1, 2, 4, 5, 6}));
    const double before = host->CpuSeconds();
    sleep(static_cast<unsigned>(idleSeconds));  // measuring idle time, nothing to wait for
    const double used = host->CpuSeconds() - before;
    std::printf(
        "vorn-host %s, %d connections holding subscriptions, over %d s: %.3f s CPU = %.2f %% of one core\n",
        what, kIdleConnections, idleSeconds, used, 100.0 * used / idleSeconds);
    for (int fd : open) {
        if (fd >= 0) close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    const char* only = std::getenv("BENCH_QUOTE_ROAD");
    const auto measured = [only](std::size_t road) {
        return only == nullptr || std::string(kRoads[road].name).find(only) != std::string::npos;
    };
    std::vector<std::vector<Figures>> runs(std::size(kRoads));
    for (int round = 0; round < rounds; ++round) {
        auto host = StartHost();
        const int subscriber = host == nullptr ? -1 : HoldSubscriptions(host->Port(), {1, 2});
        if (subscriber < 0) {
            std::fprintf(stderr, "bench_quote: vorn-host did not start or subscribe\n");
            return 1;
        }
        std::printf("1001 reply: %s", BenchClient::Exchange(subscriber, k1001).c_str());
        for (std::size_t i = 0; i < std::size(kRoads); ++i) {
            if (!measured(i)) continue;
            Figures figures;
            if (!Measure(host->Port(), host->Pid(), *kRoads[i].line, roundTrips, seconds, figures)) {
                std::fprintf(stderr, "bench_quote: %s is not answered\n", kRoads[i].name);
                return 1;
            }
            runs[i].push_back(figures);
        }
        close(subscriber);
    }

    std::printf("median of %d rounds; pipelined with %d requests in flight per connection\n", rounds,
                kWindow);
    std::printf("%-20s %10s %10s %14s %14s %12s %12s %12s %12s\n", "road", "p50 us", "p99 us", "1 conn req/s",
                "16 conn req/s", "1 conn cpu", "16 conn cpu", "1 client", "16 client");
    std::vector<Figures> rows;
    for (std::size_t i = 0; i < std::size(kRoads); ++i) {
        rows.push_back(measured(i) ? Median(runs[i]) : Figures{});
        if (!measured(i)) continue;
        const Figures& f = rows.back();
        std::printf("%-20s %10.1f %10.1f %14.0f %14.0f %9.2f us %9.2f us %9.2f us %9.2f us\n", kRoads[i].name,
                    f.latency.p50Us, f.latency.p99Us, f.oneConnection, f.sixteenConnections,
                    f.oneConnectionCpuUs, f.sixteenConnectionsCpuUs, f.oneConnectionClientUs,
                    f.sixteenConnectionsClientUs);
    }
    for (std::size_t i = 1; i < rows.size() && measured(0); ++i) {
        if (!measured(i)) continue;
        std::printf(
            "%s / 403 road: p50 %.2fx (target <= 1.3), throughput 1 conn %.2f, 16 conn %.2f (target >= "
            "0.7)\n",
            kRoads[i].name, rows[i].latency.p50Us / rows[0].latency.p50Us,
            rows[i].oneConnection / rows[0].oneConnection,
            rows[i].sixteenConnections / rows[0].sixteenConnections);
    }

    if (idleSeconds <= 0) return 0;
    PrintIdleShare("--tick-ms 0", {"--tick-ms", "0"}, idleSeconds);
    PrintIdleShare("default clock", {}, idleSeconds);
    return 0;
}
