// What clients that misbehave at the transport level cost vorn-host and its other clients:
//   stall: clients that write 403 requests and never read (small receive buffers), while a probe client
//          measures its round trip; reports vorn-host's resident memory and CPU and the probe's figures;
//   burst: many connections opened at once, repeated, and connect/close cycles from many threads and from
//          one; reports the connect times (a dropped SYN costs its client a one-second retry);
//   pushflood: in a market ticking every 20 ms, clients that register every K-line push of every stock and
//          never read (each reconnects and registers again once the server cuts it), beside a client with
//          the same registrations that reads everything and a probe client measuring its 403 round trip;
//          reports the probe's figures, the reader's pushes, the cuts and the host calls the flood made;
//   logflood: with 64 connections held, refused connects from several threads, then connect-and-close
//          churn; reports the bytes each added to the API log;
//   biglines: a probe client measuring its 403 round trip alone, then beside a client that keeps sending
//          4 MB lines of two million numbers; reports the probe's figures.
//
// Usage: bench_frame_stall stall [writers] [seconds]
//        bench_frame_stall burst [connections] [repeats] [cycle threads] [cycles]
//        bench_frame_stall pushflood [flooders] [seconds]
//        bench_frame_stall logflood [seconds]
//        bench_frame_stall biglines [seconds]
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/NonReadingClient.h"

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

// The length of the 403 reply, from a connection of its own; 0 when none came.
std::size_t ReplyLength(int port) {
    const int fd = Connect(port);
    const std::size_t length = BenchClient::Exchange(fd, kRequestLine).size();
    close(fd);
    return length;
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

// A client that measures its 403 round trip every kProbeGap on a connection of its own until stop is set,
// noting apart the trips for which late() holds.
class RoundTripProbe {
public:
    template <class Late>
    RoundTripProbe(int port, std::size_t replyLength, const std::atomic<bool>& stop, Late late)
        : m_thread([this, port, replyLength, &stop, late] {
              int fd = Connect(port);
              timeval limit{kProbeTimeoutSeconds, 0};
              setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
              while (!stop && fd >= 0) {
                  const double ms = RoundTripMs(fd, replyLength);
                  if (ms < 0) {
                      ++m_failures;
                      break;
                  }
                  m_trips.push_back(ms);
                  if (late()) m_lateTrips.push_back(ms);
                  std::this_thread::sleep_for(kProbeGap);  // pacing of the probe, not a synchronisation
              }
              if (fd >= 0) close(fd);
          }) {}

    void Join() { m_thread.join(); }
    // After Join.
    void Print(const char* all, const char* late) const {
        std::printf("  %s: %zu round trips, p50 %.3f ms, p99 %.3f ms, max %.3f ms, failures %d\n", all,
                    m_trips.size(), Percentile(m_trips, 0.5), Percentile(m_trips, 0.99),
                    Percentile(m_trips, 1.0), m_failures);
        std::printf("  %s: %zu round trips, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", late,
                    m_lateTrips.size(), Percentile(m_lateTrips, 0.5), Percentile(m_lateTrips, 0.99),
                    Percentile(m_lateTrips, 1.0));
    }

private:
    std::vector<double> m_trips;
    std::vector<double> m_lateTrips;
    int m_failures = 0;
    std::thread m_thread;  // last, so that it starts once the members above exist
};

// A probe that measured the round trip for a while, and vorn-host's share of one core meanwhile.
struct ProbeRun {
    std::unique_ptr<RoundTripProbe> probe;  // ended
    double cpuShare;
};

// Measures the 403 round trip for the given time on a connection of its own (the trips of the second half
// noted apart), then sets stop and ends the probe.
ProbeRun ProbeFor(const ServerProcess& host, std::size_t replyLength, double seconds,
                  std::atomic<bool>& stop) {
    const auto start = Clock::now();
    auto probe = std::make_unique<RoundTripProbe>(host.Port(), replyLength, stop, [start, seconds] {
        return std::chrono::duration<double>(Clock::now() - start).count() > seconds / 2;
    });
    const double cpuBefore = host.CpuSeconds();
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));  // the measured time
    const double cpu = host.CpuSeconds() - cpuBefore;
    stop = true;
    probe->Join();
    return {std::move(probe), cpu / seconds};
}

int Stall(int writers, double seconds) {
    auto host = ServerProcess::StartBuiltHost();
    if (host == nullptr) return 1;
    const std::size_t replyLength = ReplyLength(host->Port());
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
    const auto runStart = Clock::now();
    RoundTripProbe probe(host->Port(), replyLength, stop, [&] {
        return std::chrono::duration<double>(Clock::now() - runStart).count() > seconds / 2;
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
    probe.Join();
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
    probe.Print("probe", "probe in the second half");
    return 0;
}

// ---- push flood --------------------------------------------------------------------------------------

constexpr const char* kFloodTickMs = "20";
constexpr int kFirstKLinePushType = 6;
constexpr int kLastKLinePushType = 13;
constexpr int kTickPushType = 4;
constexpr int kMarkets = 4;
constexpr int kListedTypes[] = {3, 4, 5};
constexpr std::string_view kMessageEnd = "\r\n\r\n";
const char* const kFloodCalls[] = {"IHostQuoteData::IsKLDataReady", "IHostQuoteData::GetKLData",
                                   "IHostQuoteRequest::RequestKLData",
                                   "IHostQuoteRequest::NotifySocketClosed"};

// Every stock of the universe as "market:code", read with the stock-list request of each market and type.
std::vector<std::pair<int, std::string>> ListUniverse(int port) {
    std::vector<std::pair<int, std::string>> stocks;
    const int fd = Connect(port);
    for (int market = 1; market <= kMarkets; ++market) {
        for (int type : kListedTypes) {
            const std::string reply = BenchClient::Exchange(
                fd, R"({"Version":"1","Protocol":"1014","ReqParam":{"Market":")" + std::to_string(market) +
                        R"(","StockType":")" + std::to_string(type) + R"("}})");
            constexpr std::string_view kKey = R"("StockCode":")";
            for (std::size_t at = reply.find(kKey); at != std::string::npos; at = reply.find(kKey, at)) {
                at += kKey.size();
                stocks.emplace_back(market, reply.substr(at, reply.find('"', at) - at));
            }
        }
    }
    close(fd);
    return stocks;
}

// One 1008 line per stock and push type.
std::string RegistrationLines(const std::vector<std::pair<int, std::string>>& stocks, int firstType,
                              int lastType) {
    std::string lines;
    for (const auto& [market, code] : stocks) {
        for (int type = firstType; type <= lastType; ++type) {
            lines += R"({"Version":"1","Protocol":"1008","ReqParam":{"Market":")" + std::to_string(market) +
                     R"(","StockCode":")" + code + R"(","StockPushType":")" + std::to_string(type) +
                     "\"}}\r\n";
        }
    }
    return lines;
}

// Registers and reads everything; counts the pushes of each kind, and whether the server closed it.
struct ReadingClient {
    long long klinePushes = 0;
    long long tickPushes = 0;
    long long bytes = 0;
    bool cut = false;

    void Run(int port, const std::string& lines, const std::atomic<bool>& stop) {
        const int fd = Connect(port);
        std::string pending;
        std::size_t sent = 0;
        std::vector<char> buffer(1 << 20);
        while (!stop && !cut) {
            pollfd p{fd, static_cast<short>(POLLIN | (sent < lines.size() ? POLLOUT : 0)), 0};
            if (poll(&p, 1, 100) <= 0) continue;
            if (p.revents & POLLOUT) {
                const ssize_t n =
                    send(fd, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) cut = true;
            if (n <= 0) continue;
            bytes += n;
            pending.append(buffer.data(), static_cast<std::size_t>(n));
            std::size_t start = 0;
            for (std::size_t end = pending.find(kMessageEnd); end != std::string::npos;
                 end = pending.find(kMessageEnd, start)) {
                const std::string_view message(pending.data() + start, end - start);
                if (message.find(R"("Protocol":"1032")") != std::string_view::npos) ++klinePushes;
                if (message.find(R"("Protocol":"1033")") != std::string_view::npos) ++tickPushes;
                start = end + kMessageEnd.size();
            }
            pending.erase(0, start);
        }
        close(fd);
    }
};

std::map<std::string, long long> ReadCallCounts(const std::string& path) {
    std::map<std::string, long long> counts;
    std::ifstream in(path);
    std::string name;
    long long count = 0;
    while (in >> name >> count) counts[name] = count;
    return counts;
}

int PushFlood(int flooders, double seconds) {
    char pattern[] = "/tmp/vorn-flood-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string callCounts = std::string(pattern) + "/calls.txt";
    std::vector<std::pair<int, std::string>> stocks;
    {
        auto host = ServerProcess::StartBuiltHost({"--tick-ms", kFloodTickMs, "--call-counts", callCounts});
        if (host == nullptr) return 1;
        const std::size_t replyLength = ReplyLength(host->Port());
        stocks = ListUniverse(host->Port());
        if (replyLength == 0 || stocks.empty()) return 1;
        const std::string flood = RegistrationLines(stocks, kFirstKLinePushType, kLastKLinePushType);
        const std::string reading = flood + RegistrationLines(stocks, kTickPushType, kTickPushType);

        std::atomic<bool> stop{false};
        std::atomic<int> cuts{0};
        ReadingClient reader;
        std::thread readerThread([&] { reader.Run(host->Port(), reading, stop); });
        std::vector<std::thread> threads;
        for (int i = 0; i < flooders; ++i)
            threads.emplace_back([&] { testsupport::FloodWithoutReading(host->Port(), flood, stop, cuts); });
        const ProbeRun run = ProbeFor(*host, replyLength, seconds, stop);
        readerThread.join();
        for (std::thread& t : threads) t.join();

        std::printf(
            "%d flooders x %zu K-line registrations (never read) + 1 reading client, market tick %s ms, "
            "%.0f s\n",
            flooders, stocks.size() * (kLastKLinePushType - kFirstKLinePushType + 1), kFloodTickMs, seconds);
        std::printf("  vorn-host CPU %.0f %% of one core; flooders cut by the server: %d\n",
                    100.0 * run.cpuShare, cuts.load());
        std::printf("  reading client: %lld K-line pushes, %lld tick pushes, %.1f MiB, %s\n",
                    reader.klinePushes, reader.tickPushes, MiB(reader.bytes),
                    reader.cut ? "CUT by the server" : "never cut");
        run.probe->Print("probe", "probe in the second half");
    }
    const std::map<std::string, long long> counts = ReadCallCounts(callCounts);
    for (const char* call : kFloodCalls) {
        const auto found = counts.find(call);
        std::printf("  host calls %s: %lld\n", call, found == counts.end() ? 0LL : found->second);
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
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

// ---- log flood ----------------------------------------------------------------------------------------

constexpr int kFloodThreads = 4;

// Runs connect from kFloodThreads threads for the given time; returns the connects made.
long long ConnectFromThreads(double seconds, const std::function<bool()>& connect) {
    std::atomic<long long> connects{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFloodThreads; ++i) {
        threads.emplace_back([&] {
            while (Clock::now() < end && connect()) ++connects;
        });
    }
    for (std::thread& t : threads) t.join();
    return connects;
}

void PrintLogGrowth(const char* what, long long connects, long long bytes, double seconds) {
    std::printf("  %s: %lld connects, API log +%lld bytes (%.1f KiB per 10 s)\n", what, connects, bytes,
                static_cast<double>(bytes) * 10.0 / seconds / 1024.0);
}

int LogFlood(double seconds) {
    auto host = ServerProcess::StartBuiltHost();
    if (host == nullptr) return 1;
    const int port = host->Port();
    std::vector<int> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(Connect(port));
        if (BenchClient::Exchange(held.back(), kRequestLine).empty()) return 1;
    }
    std::printf("connect floods against vorn-host, %d threads, %.0f s each\n", kFloodThreads, seconds);
    long long before = host->ApiLogBytes();
    long long connects = ConnectFromThreads(seconds, [&] {
        const int fd = Connect(port);
        if (fd < 0) return false;
        CloseAndWaitForServer(fd);  // a refused connection is closed by the server at once
        return true;
    });
    PrintLogGrowth("64 held, refused connects", connects, host->ApiLogBytes() - before, seconds);
    for (int fd : held) CloseAndWaitForServer(fd);

    before = host->ApiLogBytes();
    connects = ConnectFromThreads(seconds, [&] {
        const int fd = Connect(port);
        if (fd < 0) return false;
        CloseAndWaitForServer(fd);  // the slot is free again once the server has closed its side
        return true;
    });
    PrintLogGrowth("connect-and-close churn", connects, host->ApiLogBytes() - before, seconds);
    return 0;
}

// ---- lines past the value bound ----------------------------------------------------------------------

constexpr std::size_t kBigLineNumbers = 2000000;

int BigLines(double seconds) {
    auto host = ServerProcess::StartBuiltHost();
    if (host == nullptr) return 1;
    const std::size_t replyLength = ReplyLength(host->Port());
    if (replyLength == 0) return 1;
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[)";
    for (std::size_t i = 0; i < kBigLineNumbers; ++i) line += i > 0 ? ",1" : "1";
    line += "]}}\r\n";

    std::printf(
        "a 403 probe alone, then beside a client sending %.1f MB lines (1015, %zu numbers), %.0f s each\n",
        static_cast<double>(line.size()) / 1e6, kBigLineNumbers, seconds);
    for (const bool flood : {false, true}) {
        std::atomic<bool> stop{false};
        std::atomic<long long> lines{0};
        std::thread flooder;
        if (flood) {
            flooder = std::thread([&] {
                const int fd = Connect(host->Port());
                while (!stop && fd >= 0 &&
                       send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()))
                    ++lines;
                if (fd >= 0) close(fd);
            });
        }
        const ProbeRun run = ProbeFor(*host, replyLength, seconds, stop);
        if (flooder.joinable()) flooder.join();
        std::printf("  %s: vorn-host CPU %.0f %% of one core, %lld lines sent\n", flood ? "flood" : "alone",
                    100.0 * run.cpuShare, lines.load());
        run.probe->Print("probe", "probe in the second half");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "stall";
    const auto arg = [&](int i, double fallback) { return argc > i ? std::atof(argv[i]) : fallback; };
    if (mode == "stall") return Stall(static_cast<int>(arg(2, 8)), arg(3, 20));
    if (mode == "pushflood") return PushFlood(static_cast<int>(arg(2, 8)), arg(3, 30));
    if (mode == "burst") {
        return Burst(static_cast<int>(arg(2, 60)), static_cast<int>(arg(3, 20)), static_cast<int>(arg(4, 32)),
                     static_cast<int>(arg(5, 20000)));
    }
    if (mode == "logflood") return LogFlood(arg(2, 10));
    if (mode == "biglines") return BigLines(arg(2, 10));
    std::fprintf(
        stderr,
        "usage: bench_frame_stall stall [writers] [seconds] | burst [n] [repeats] [threads] [cycles] | "
        "pushflood [flooders] [seconds] | logflood [seconds] | biglines [seconds]\n");
    return 2;
}
