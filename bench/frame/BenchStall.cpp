// What clients that misbehave at the transport level cost vorn-host and its other clients:
//   stall: clients that write 403 requests and never read (small receive buffers), while a probe client
//          measures its round trip; reports vorn-host's resident memory and CPU and the probe's figures;
//   burst: many connections opened at once, repeated, and connect/close cycles from many threads and from
//          one; reports the connect times (a dropped SYN costs its client a one-second retry).
//
// Usage: bench_frame_stall stall [writers] [seconds]
//        bench_frame_stall burst [connections] [repeats] [cycle threads] [cycles]
// BENCH_HOST and BENCH_PLUGIN name other programs to measure than the built ones.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"
#include "tests/support/LoopbackConnect.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request answered with 403, as a line and as sent.
constexpr const char* kRequestLine = R"({"Protocol":"8000","Version":"1"})";
constexpr const char* kRequest = "{\"Protocol\":\"8000\",\"Version\":\"1\"}\r\n";
constexpr int kSmallReceiveBuffer = 4096;
constexpr long long kRssSafetyLimit = 6LL << 30;  // a run is cut off here, so the machine is never at risk
constexpr auto kSamplePeriod = std::chrono::milliseconds(250);
constexpr auto kProbeGap = std::chrono::milliseconds(10);
constexpr int kProbeTimeoutSeconds = 10;
constexpr double kSlowConnectMs = 500;

int Connect(int port, int receiveBuffer = 0) {
    return testsupport::ConnectLoopback(port, receiveBuffer);
}

long long ResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double MiB(long long bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// One 403 round trip on an open connection; negative when it failed or took longer than the limit.
double RoundTripMs(int fd, std::size_t replyLength) {
    const auto start = Clock::now();
    if (send(fd, kRequest, std::strlen(kRequest), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(std::strlen(kRequest)))
        return -1;
    char buffer[512];
    std::size_t got = 0;
    while (got < replyLength) {
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, replyLength - got), 0);
        if (n <= 0) return -1;
        got += static_cast<std::size_t>(n);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Stall(int writers, double seconds) {
    auto host = ServerProcess::StartBuiltHost();
    if (host == nullptr) return 1;
    const int first = Connect(host->Port());
    const std::size_t replyLength = BenchClient::Exchange(first, kRequestLine).size();
    close(first);
    if (replyLength == 0) return 1;
    std::string batch;
    while (batch.size() < 64 * 1024) batch += kRequest;

    std::atomic<bool> stop{false};
    std::atomic<long long> written{0};
    std::atomic<int> closedByServer{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&] {
            const int fd = Connect(host->Port(), kSmallReceiveBuffer);
            if (fd < 0) return;
            while (!stop) {
                // A write the server does not take waits here, bounded so that the thread sees the stop.
                pollfd p{fd, POLLOUT, 0};
                if (poll(&p, 1, 100) <= 0) continue;
                if (p.revents & (POLLERR | POLLHUP)) {
                    ++closedByServer;
                    break;
                }
                const ssize_t n = send(fd, batch.data(), batch.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN) {
                    ++closedByServer;
                    break;
                }
                if (n > 0) written += n;
            }
            close(fd);
        });
    }
    std::vector<double> trips;
    std::vector<double> lateTrips;  // those of the second half of the run
    int probeFailures = 0;
    const auto runStart = Clock::now();
    std::thread probe([&] {
        int fd = Connect(host->Port());
        timeval limit{kProbeTimeoutSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        while (!stop && fd >= 0) {
            const double ms = RoundTripMs(fd, replyLength);
            if (ms < 0) {
                ++probeFailures;
                break;
            }
            trips.push_back(ms);
            if (std::chrono::duration<double>(Clock::now() - runStart).count() > seconds / 2)
                lateTrips.push_back(ms);
            std::this_thread::sleep_for(kProbeGap);  // pacing of the probe, not a synchronisation
        }
        if (fd >= 0) close(fd);
    });

    const double cpuBefore = host->CpuSeconds();
    const auto start = Clock::now();
    long long peak = 0;
    std::vector<std::pair<double, long long>> samples;
    double ran = 0;
    while ((ran = std::chrono::duration<double>(Clock::now() - start).count()) < seconds) {
        std::this_thread::sleep_for(kSamplePeriod);  // sampling period
        const long long rss = ResidentBytes(host->Pid());
        peak = std::max(peak, rss);
        samples.emplace_back(ran, rss);
        if (rss > kRssSafetyLimit) {
            std::printf("cut off: resident memory passed %.0f MiB\n", MiB(kRssSafetyLimit));
            break;
        }
    }
    const double cpu = host->CpuSeconds() - cpuBefore;
    const long long end = ResidentBytes(host->Pid());
    stop = true;
    probe.join();
    for (std::thread& t : threads) t.join();

    std::printf("%d non-reading writers (receive buffer %d B) for %.1f s\n", writers, kSmallReceiveBuffer,
                ran);
    std::printf("  vorn-host resident: peak %.1f MiB, at the end %.1f MiB; CPU %.0f %% of one core\n",
                MiB(peak), MiB(end), 100.0 * cpu / ran);
    for (double at : {1.0, 5.0, 10.0, 20.0, 30.0, 60.0}) {
        for (const auto& [t, rss] : samples) {
            if (t >= at) {
                std::printf("  resident after %4.0f s: %.1f MiB\n", at, MiB(rss));
                break;
            }
        }
    }
    std::printf("  written by the writers: %.1f MiB; writers closed by the server: %d\n", MiB(written.load()),
                closedByServer.load());
    std::printf("  probe: %zu round trips, p50 %.3f ms, p99 %.3f ms, max %.3f ms, failures %d\n",
                trips.size(), Percentile(trips, 0.5), Percentile(trips, 0.99), Percentile(trips, 1.0),
                probeFailures);
    std::printf("  probe in the second half: %zu round trips, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                lateTrips.size(), Percentile(lateTrips, 0.5), Percentile(lateTrips, 0.99),
                Percentile(lateTrips, 1.0));
    return 0;
}

struct ConnectTimes {
    std::mutex lock;
    std::vector<double> ms;
    int failed = 0;
    void Add(double value) {
        std::lock_guard guard(lock);
        if (value < 0) {
            ++failed;
        } else {
            ms.push_back(value);
        }
    }
    void Print(const char* what) {
        const auto slow = std::count_if(ms.begin(), ms.end(), [](double v) { return v >= kSlowConnectMs; });
        std::printf(
            "  %s: %zu connects, p50 %.3f ms, p99 %.3f ms, max %.1f ms, %ld took >= %.0f ms, %d failed\n",
            what, ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0),
            static_cast<long>(slow), kSlowConnectMs, failed);
    }
};

double TimedConnect(int port, int& fd) {
    const auto start = Clock::now();
    fd = Connect(port);
    if (fd < 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Closes the client side and waits until the server has closed its own, so the slot is free again.
void CloseAndWaitForServer(int fd) {
    shutdown(fd, SHUT_WR);
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}

int Burst(int connections, int repeats, int cycleThreads, int cycles) {
    auto host = ServerProcess::StartBuiltHost();
    if (host == nullptr) return 1;
    const int port = host->Port();

    ConnectTimes burst;
    for (int r = 0; r < repeats; ++r) {
        std::mutex lock;
        std::condition_variable go;
        bool started = false;
        std::vector<int> fds(static_cast<std::size_t>(connections), -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i) {
            threads.emplace_back([&, i] {
                {
                    std::unique_lock guard(lock);
                    go.wait(guard, [&] { return started; });
                }
                burst.Add(TimedConnect(port, fds[static_cast<std::size_t>(i)]));
            });
        }
        {
            std::lock_guard guard(lock);
            started = true;
        }
        go.notify_all();
        for (std::thread& t : threads) t.join();
        for (int fd : fds) {
            if (fd >= 0) CloseAndWaitForServer(fd);
        }
    }

    ConnectTimes parallel;
    std::atomic<int> left{cycles};
    std::vector<std::thread> threads;
    for (int i = 0; i < cycleThreads; ++i) {
        threads.emplace_back([&] {
            while (left-- > 0) {
                int fd = -1;
                parallel.Add(TimedConnect(port, fd));
                if (fd >= 0) close(fd);
            }
        });
    }
    for (std::thread& t : threads) t.join();

    ConnectTimes serial;
    for (int i = 0; i < cycles / 10; ++i) {
        int fd = -1;
        serial.Add(TimedConnect(port, fd));
        if (fd >= 0) close(fd);
    }

    std::printf("connect bursts and cycles against vorn-host\n");
    char what[128];
    std::snprintf(what, sizeof what, "%d at once, %d times", connections, repeats);
    burst.Print(what);
    std::snprintf(what, sizeof what, "connect/close from %d threads", cycleThreads);
    parallel.Print(what);
    serial.Print("connect/close from one thread");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "stall";
    const auto arg = [&](int i, double fallback) { return argc > i ? std::atof(argv[i]) : fallback; };
    if (mode == "stall") return Stall(static_cast<int>(arg(2, 8)), arg(3, 20));
    if (mode == "burst") {
        return Burst(static_cast<int>(arg(2, 60)), static_cast<int>(arg(3, 20)), static_cast<int>(arg(4, 32)),
                     static_cast<int>(arg(5, 20000)));
    }
    std::fprintf(
        stderr,
        "usage: bench_frame_stall stall [writers] [seconds] | burst [n] [repeats] [threads] [cycles]\n");
    return 2;
}
