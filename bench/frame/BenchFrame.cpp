// Round trip and throughput of the 403 road of vorn-host with the plug-in, measured with the same client
// as a single-threaded poll server doing the same JSON work (the floor) and one answering without parsing
// (the transport's limit); then vorn-host's CPU use while idle.
//
// The servers take turns for several rounds (the machine may be shared) and the median of each figure is
// reported.
//
// Usage: bench_frame [round trips] [seconds per throughput run] [idle seconds] [rounds]
// BENCH_HOST and BENCH_PLUGIN name other programs to measure than the built vorn-host and plug-in.
// Round trips depend much on whether a wake-up crosses CPUs; "taskset -c N bench_frame" keeps every
// process on one CPU and shows the cost of the work and the hand-offs alone.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"

namespace {

struct Figures {
    std::string name;
    BenchClient::Latency latency{};
    double oneConnection = 0;
    double sixteenConnections = 0;
};

constexpr int kWindow = 64;  // requests in flight per connection when pipelining

bool Measure(ServerProcess& server, int roundTrips, double seconds, Figures& figures) {
    BenchClient client(server.Port());
    if (!client.Probe()) return false;
    figures.latency = client.PingPong(roundTrips);
    figures.oneConnection = client.Pipelined(1, kWindow, seconds);
    figures.sixteenConnections = client.Pipelined(16, kWindow, seconds);
    return true;
}

double MedianOf(std::vector<Figures>& runs, double Figures::*field) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(f.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures Median(std::vector<Figures>& runs) {
    std::vector<double> p50, p99;
    for (const Figures& f : runs) {
        p50.push_back(f.latency.p50Us);
        p99.push_back(f.latency.p99Us);
    }
    std::sort(p50.begin(), p50.end());
    std::sort(p99.begin(), p99.end());
    Figures median{runs.front().name};
    median.latency = {p50[p50.size() / 2], p99[p99.size() / 2]};
    median.oneConnection = MedianOf(runs, &Figures::oneConnection);
    median.sixteenConnections = MedianOf(runs, &Figures::sixteenConnections);
    return median;
}

std::unique_ptr<ServerProcess> StartHost() {
    return ServerProcess::StartBuiltHost();
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;

    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    const struct {
        const char* name;
        std::unique_ptr<ServerProcess> (*start)();
    } servers[] = {
        {"vorn-host + plug-in", StartHost},
        {"floor: poll, same JSON", [] { return ServerProcess::StartFloor(FloorServer::Mode::Parse); }},
        {"transport: no parsing", [] { return ServerProcess::StartFloor(FloorServer::Mode::NoParse); }},
    };
    std::vector<std::vector<Figures>> runs(std::size(servers));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < std::size(servers); ++i) {
            auto server = servers[i].start();
            Figures figures{servers[i].name};
            if (server == nullptr || !Measure(*server, roundTrips, seconds, figures)) {
                std::fprintf(stderr, "bench_frame: %s does not answer\n", servers[i].name);
                return 1;
            }
            runs[i].push_back(figures);
        }
    }
    std::vector<Figures> rows;
    for (std::vector<Figures>& r : runs) rows.push_back(Median(r));

    std::printf("median of %d rounds; pipelined with %d requests in flight per connection\n", rounds,
                kWindow);
    std::printf("%-24s %10s %10s %14s %14s\n", "server", "p50 us", "p99 us", "1 conn req/s", "16 conn req/s");
    for (const Figures& f : rows) {
        std::printf("%-24s %10.1f %10.1f %14.0f %14.0f\n", f.name.c_str(), f.latency.p50Us, f.latency.p99Us,
                    f.oneConnection, f.sixteenConnections);
    }
    const Figures& host = rows[0];
    const Figures& floor = rows[1];
    std::printf("host/floor: p50 %.2fx (target <= 3), throughput 1 conn %.2f, 16 conn %.2f (target >= 0.5)\n",
                host.latency.p50Us / floor.latency.p50Us, host.oneConnection / floor.oneConnection,
                host.sixteenConnections / floor.sixteenConnections);

    auto idle = StartHost();
    if (idle == nullptr) return 1;
    const auto idleShare = [&](const char* what) {
        const double before = idle->CpuSeconds();
        sleep(static_cast<unsigned>(idleSeconds));  // measuring idle time, nothing to wait for
        const double used = idle->CpuSeconds() - before;
        std::printf("vorn-host idle %s over %d s: %.3f s CPU = %.2f %% of one core (target < 1 %%)\n", what,
                    idleSeconds, used, 100.0 * used / idleSeconds);
    };
    idleShare("without connections");
    BenchClient client(idle->Port());
    std::vector<int> open;
    for (int i = 0; i < 16; ++i) open.push_back(client.ConnectIdle());
    idleShare("with 16 open connections");
    for (int fd : open) close(fd);
    return 0;
}
