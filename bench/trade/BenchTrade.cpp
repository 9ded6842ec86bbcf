// Round trip and throughput of a place order in HK simulated trading, the broker answering with no delay,
// against the 403 road of the same plug-in in the same run. The plug-in runs as a host runs it, in the
// simulated host of the test harness (a copy of libselvane.so on a window thread of this process, the
// host's answer delay, which it hands to the broker, set to 0, and no call record kept); the frame's client
// measures over loopback TCP. The two roads take turns for several rounds and the median of each figure is
// reported. A second run puts a prompt host in the broker's place, which answers every placement at once
// on the window thread and keeps nothing, to tell the plug-in's share of the cost from the broker's.
//
// Beside the client's figures, the CPU time the window thread (the plug-in's and the broker's one thread)
// spends per request is reported for the ping-pong and the 16-connection runs: it swings far less with the
// machine's load than the times the client sees.
//
// A third run places orders through the host's HK trade service straight from the window thread, in
// batches, and waits until the broker has numbered them: the window thread's CPU time per placement and the
// process's resident memory per 100,000 orders the broker then holds are the broker's own cost.
//
// Usage: bench_trade [round trips] [seconds per throughput run] [rounds] [broker placements]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClient.h"
#include "platform/WindowThread.h"
#include "selvane/hostapi/IHostTrade_HK.h"
#include "support/PluginHarness.h"

namespace {

constexpr int kWindow = 64;  // requests in flight per connection when pipelining

// A buy of one lot at the lowest price step: cheap enough that the account never runs out of money, and
// below the market, so it only waits.
const std::string kPlaceOrder =
    R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"1","OrderSide":"0",)"
    R"("OrderType":"0","Price":"1","Qty":"5000","StockCode":"13999"}})";

// Accepts every placement and answers it on the window thread as soon as the loop comes round; knows no
// order. Everything else is refused or empty.
class PromptTradeHK : public IHostTrade_HK {
public:
    explicit PromptTradeHK(e2e::PluginHarness& plugin) : m_plugin(plugin) {}
    virtual ~PromptTradeHK() = default;

    // On the window thread.
    void Open() {
        m_window = platform::CreateHiddenWindow(
            [this](platform::HWND, UINT, platform::WPARAM w, platform::LPARAM l) {
                m_plugin.Host().Callbacks().tradeHK->OnPlaceOrder(1, static_cast<int>(w), 0, l, 0);
                return platform::LRESULT{0};
            });
    }
    void Close() { platform::DestroyWindow(m_window); }

    bool UnlockTrade(int*, const wchar_t*, const wchar_t*) override { return false; }
    bool PlaceOrder(int, int* cookie, int, int, const wchar_t*, INT64, INT64, int*) override {
        *cookie = ++m_lastCookie;
        return platform::PostMessage(m_window, platform::WM_USER, static_cast<platform::WPARAM>(*cookie),
                                     ++m_lastLocalId);
    }
    bool GetOrderStatus(int, INT64, int*) override { return false; }
    bool GetOrderInfo(int, INT64, HostOrderRecord*) override { return false; }
    bool SetOrderStatus(int, int*, INT64, int, int*) override { return false; }
    bool ChangeOrder(int, int*, INT64, INT64, INT64, int*) override { return false; }
    void Reserved_6() override {}
    void GetErrDesc(INT64, wchar_t*) override {}
    bool QueryOrderList(int, int*, const wchar_t*, const wchar_t*) override { return false; }
    bool QueryDealList(int, int*) override { return false; }
    bool QueryAccInfo(int, int*) override { return false; }
    bool QueryPositionList(int, int*) override { return false; }
    INT64 GetSvrOrderID(int, INT64) override { return 0; }
    bool GetOrderDeals(int, INT64, HostDealRecord**, int*) override { return false; }
    void GetServerTime(INT64*) override {}
    bool QueryHisOrderList(int, int*, const wchar_t*, const wchar_t*, int*) override { return false; }
    bool QueryHisDealList(int, int*, const wchar_t*, const wchar_t*, int*) override { return false; }
    bool GetOrderIDList(int, INT64*, int*) override { return false; }

private:
    e2e::PluginHarness& m_plugin;
    platform::HWND m_window = 0;
    int m_lastCookie = 0;
    INT64 m_lastLocalId = 0;
};

struct Figures {
    BenchClient::Latency latency{};
    double one = 0;
    double sixteen = 0;
    double pingPongCpuUs = 0;  // window thread, per request
    double sixteenCpuUs = 0;
};

// CPU time the plug-in's window thread has used so far, in microseconds.
double WindowThreadCpuUs(e2e::PluginHarness& plugin) {
    timespec used{};
    plugin.RunOnWindowThread([&] { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used); });
    return static_cast<double>(used.tv_sec) * 1e6 + static_cast<double>(used.tv_nsec) / 1e3;
}

bool Measure(e2e::PluginHarness& plugin, const std::string& line, int roundTrips, double seconds,
             Figures& figures) {
    BenchClient client(plugin.Port(), line);
    if (!client.Probe()) return false;
    double cpu = WindowThreadCpuUs(plugin);
    figures.latency = client.PingPong(roundTrips);
    // The ping-pong sends a tenth more for warming up.
    figures.pingPongCpuUs = (WindowThreadCpuUs(plugin) - cpu) / (roundTrips + roundTrips / 10);
    figures.one = client.Pipelined(1, kWindow, seconds);
    cpu = WindowThreadCpuUs(plugin);
    const auto start = std::chrono::steady_clock::now();
    figures.sixteen = client.Pipelined(16, kWindow, seconds);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.sixteenCpuUs = (WindowThreadCpuUs(plugin) - cpu) / std::max(figures.sixteen * elapsed, 1.0);
    return true;
}

// Resident memory of the process in bytes.
double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Places count orders through the host's HK service on the window thread, a batch per turn of its loop so
// that the broker's answers run in between, then waits until the broker has numbered the last one.
bool MeasureBrokerAlone(e2e::PluginHarness& plugin, int count) {
    constexpr int kBatch = 500;
    constexpr auto kNumbered = std::chrono::seconds(60);
    IHostTrade_HK& trade = plugin.Host().TradeHK();
    hostsim::Broker& broker = plugin.Host().Broker();
    const double rss = ResidentBytes();
    const double cpu = WindowThreadCpuUs(plugin);
    for (int placed = 0; placed < count; placed += kBatch) {
        plugin.RunOnWindowThread([&] {
            for (int i = 0; i < kBatch; ++i) {
                int cookie = 0;
                int err = 0;
                trade.PlaceOrder(1, &cookie, 0, 0, L"13999", 1, 5000, &err);
            }
        });
    }
    // Local ids are numbered 1, 2, ... in placement order across the accounts; only this account is used.
    const std::int64_t lastLocalId = (count + kBatch - 1) / kBatch * kBatch;
    if (!broker.WaitUntil(kNumbered, [&] {
            return broker.ServerOrderId(hostsim::kHKSimulatedAccount, lastLocalId) != 0;
        })) {
        return false;
    }
    const double cpuUs = WindowThreadCpuUs(plugin) - cpu;
    const double grown = ResidentBytes() - rss;
    const double placed = static_cast<double>(lastLocalId);
    std::printf("the broker alone: %.0f placements through IHostTrade_HK on the window thread\n", placed);
    std::printf("window thread cpu us per placement %.2f, resident memory %.1f MiB per 100,000 orders\n",
                cpuUs / placed, grown / placed * 100000.0 / (1024.0 * 1024.0));
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures MedianOf(const std::vector<Figures>& runs) {
    std::vector<double> p50, p99, one, sixteen, pingPongCpu, sixteenCpu;
    for (const Figures& f : runs) {
        p50.push_back(f.latency.p50Us);
        p99.push_back(f.latency.p99Us);
        one.push_back(f.one);
        sixteen.push_back(f.sixteen);
        pingPongCpu.push_back(f.pingPongCpuUs);
        sixteenCpu.push_back(f.sixteenCpuUs);
    }
    return {
        {Median(p50), Median(p99)}, Median(one), Median(sixteen), Median(pingPongCpu), Median(sixteenCpu)};
}

void PrintRow(const char* name, const Figures& f) {
    std::printf("%-28s %10.1f %10.1f %14.0f %14.0f %10.1f %10.1f\n", name, f.latency.p50Us, f.latency.p99Us,
                f.one, f.sixteen, f.pingPongCpuUs, f.sixteenCpuUs);
}

// Both roads, taking turns; false when the plug-in stops answering.
bool MeasureRoads(e2e::PluginHarness& plugin, int roundTrips, double seconds, int rounds, Figures& road,
                  Figures& place) {
    std::vector<Figures> roadRuns(static_cast<std::size_t>(rounds));
    std::vector<Figures> placeRuns(static_cast<std::size_t>(rounds));
    for (std::size_t at = 0; at < roadRuns.size(); ++at) {
        if (!Measure(plugin, R"({"Protocol":"8000","Version":"1"})", roundTrips, seconds, roadRuns[at]) ||
            !Measure(plugin, kPlaceOrder, roundTrips, seconds, placeRuns[at]))
            return false;
    }
    road = MedianOf(roadRuns);
    place = MedianOf(placeRuns);
    return true;
}

void PrintComparison(const char* title, const Figures& road, const Figures& place) {
    std::printf("%s\n", title);
    std::printf("%-28s %10s %10s %14s %14s %10s %10s\n", "request", "p50 us", "p99 us", "1 conn req/s",
                "16 conn req/s", "cpu us pp", "cpu us 16");
    PrintRow("403 road", road);
    PrintRow("place order, HK simulated", place);
    std::printf(
        "place/403: p50 %.2fx (target <= 1.5), throughput 1 conn %.2f, 16 conn %.2f (target >= 0.5)\n\n",
        place.latency.p50Us / road.latency.p50Us, place.one / road.one, place.sixteen / road.sixteen);
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const int brokerPlacements = argc > 4 ? std::atoi(argv[4]) : 200000;
    std::printf("median of %d rounds; pipelined with %d requests in flight per connection\n\n", rounds,
                kWindow);

    hostsim::SimHostOptions options;
    options.answerMs = 0;         // the host hands its answer delay to the broker
    options.recordCalls = false;  // as vorn-host: nobody reads the record
    options.broker.fill = hostsim::FillMode::None;
    Figures road;
    Figures place;
    if (brokerPlacements > 0) {
        e2e::PluginHarness plugin(std::string{}, options);
        std::string error;
        if (!plugin.Start(error) || !MeasureBrokerAlone(plugin, brokerPlacements)) {
            std::fprintf(stderr, "bench_trade: the broker does not number its orders %s\n", error.c_str());
            return 1;
        }
        std::printf("\n");
    }
    {
        e2e::PluginHarness plugin(std::string{}, options);
        std::string error;
        if (!plugin.Start(error) || !MeasureRoads(plugin, roundTrips, seconds, rounds, road, place)) {
            std::fprintf(stderr, "bench_trade: the plug-in over the broker does not answer %s\n",
                         error.c_str());
            return 1;
        }
        PrintComparison("the simulated broker, answering at once", road, place);
        std::printf("orders the broker holds: %zu\n\n",
                    plugin.Host().Broker().Orders(hostsim::kHKSimulatedAccount).size());
    }
    e2e::PluginHarness plugin(std::string{}, options);
    PromptTradeHK prompt(plugin);
    plugin.Host().CoreObject().Provide(hostsim::HostService::TradeHK, static_cast<IHostTrade_HK*>(&prompt));
    std::string error;
    if (!plugin.Start(error)) {
        std::fprintf(stderr, "bench_trade: %s\n", error.c_str());
        return 1;
    }
    plugin.RunOnWindowThread([&] { prompt.Open(); });
    const bool answered = MeasureRoads(plugin, roundTrips, seconds, rounds, road, place);
    plugin.RunOnWindowThread([&] { prompt.Close(); });
    if (!answered) {
        std::fprintf(stderr, "bench_trade: the plug-in over the prompt host does not answer\n");
        return 1;
    }
    PrintComparison("a prompt host that keeps nothing", road, place);
    return 0;
}
