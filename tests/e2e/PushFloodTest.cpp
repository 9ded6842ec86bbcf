// Clients that register every K-line push of every stock and never read, in a market that ticks every
// 20 ms, through the plug-in in the simulated host. While the market holds the answers of the plug-in's
// re-pulls, every such push finds its K-lines not ready and queues a re-pull: the window thread must not get
// one posted message for each of them (they would stand ahead of every reply, push and host answer), a client
// with the same registrations that reads everything gets its pushes and is never cut, and a bystander is
// answered. Through vorn-host, once the K-lines are ready and each push reads them: a bystander's request is
// answered between the pushes of one tick instead of after all of them, so its round trip stays far below a
// tick.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/Utf8.h"
#include "platform/WindowThread.h"
#include "support/ApiText.h"
#include "support/HostProcess.h"
#include "support/LoopbackConnect.h"
#include "support/MarketRelay.h"
#include "support/NonReadingClient.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kFlooders = 4;
constexpr int kFirstKLinePush = 6;
constexpr int kLastKLinePush = 13;
constexpr int kTickPush = 4;
constexpr auto kDeadline = std::chrono::seconds(120);
constexpr const char* kReadyCall = "IHostQuoteData::IsKLDataReady";
// Far below one post per not-ready push, far above the few posts a market tick needs.
constexpr std::uint64_t kNotReadyPushesPerPostAtLeast = 20;
constexpr std::uint64_t kNotReadyPushesAtLeast = 10000;

hostsim::SimHostOptions FloodOptions() {
    hostsim::SimHostOptions options;
    options.tickMs = 20;
    options.heartbeatMs = 0;
    options.recordCalls = false;  // the flood makes millions of calls: they are counted, not kept
    return options;
}

std::string RegistrationLine(int market, const std::string& code, int type) {
    return R"({"Version":"1","Protocol":"1008","ReqParam":{"Market":")" + std::to_string(market) +
           R"(","StockCode":")" + code + R"(","StockPushType":")" + std::to_string(type) + "\"}}\r\n";
}

std::string RegistrationLines(const hostsim::StockUniverse& universe, int firstType, int lastType) {
    std::string lines;
    for (const hostsim::SimStock& stock : universe.Stocks()) {
        for (int type = firstType; type <= lastType; ++type) {
            lines += RegistrationLine(stock.market, WideToUtf8(stock.code.c_str()), type);
        }
    }
    return lines;
}

// What the reading client has received; the test waits on it.
struct Received {
    std::mutex lock;
    std::condition_variable changed;
    long kLinePushes = 0;
    long tickPushes = 0;
    bool closed = false;
};

// Sends its registrations while it reads everything, until stop or the server's close.
void ReadEverything(int fd, const std::string& lines, const std::atomic<bool>& stop, Received& received) {
    std::string_view unsent = lines;
    std::string pending;
    std::vector<char> chunk(1 << 20);
    while (!stop) {
        pollfd p{fd, static_cast<short>(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if ((p.revents & POLLOUT) && !unsent.empty()) {
            const ssize_t n = send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) unsent.remove_prefix(static_cast<std::size_t>(n));
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t n = recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        std::lock_guard guard(received.lock);
        if (n <= 0) {
            received.closed = true;
            received.changed.notify_all();
            return;
        }
        pending.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find("\r\n\r\n", start)) != std::string::npos; start = end + 4) {
            const std::string_view message(pending.data() + start, end - start);
            if (message.find(R"("Protocol":"1032")") != std::string_view::npos) ++received.kLinePushes;
            if (message.find(R"("Protocol":"1033")") != std::string_view::npos) ++received.tickPushes;
        }
        pending.erase(0, start);
        received.changed.notify_all();
    }
}

// On the window thread, while the market holds its pull answers: notes the window thread's posts and the
// readiness checks once the flood has found kNotReadyPushesAtLeast pushes not ready, and then whether a
// K-line pull was answered.
class NotReadyFlood : public testsupport::MarketRelay {
public:
    NotReadyFlood(e2e::PluginHarness& plugin, hostsim::QuoteFeed& feed)
        : MarketRelay(feed), m_plugin(plugin) {}

    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override {
        MarketRelay::OnPushDue(socket, stockId, pushType);
        if (++m_pushesDue % kPushesPerCount != 0) return;
        const auto counts = m_plugin.Host().Recorder().Counts();
        const auto ready = counts.find(kReadyCall);
        const std::uint64_t readyChecks = ready == counts.end() ? 0 : ready->second;
        std::lock_guard guard(m_lock);
        if (m_counted || readyChecks < kNotReadyPushesAtLeast) return;
        m_counted = true;
        m_posts = platform::PostedCountForTest(m_plugin.WindowThread());
        m_readyChecks = readyChecks;
        m_changed.notify_all();
    }

    void OnPullAnswered(hostsim::PullKind kind, int cookie, int result) override {
        if (kind == hostsim::PullKind::KLData) {
            std::lock_guard guard(m_lock);
            m_answered = true;
            m_changed.notify_all();
        }
        MarketRelay::OnPullAnswered(kind, cookie, result);
    }

    // False when the flood did not find that many pushes not ready in time.
    bool WaitForFlood(std::uint64_t& posts, std::uint64_t& readyChecks) {
        std::unique_lock guard(m_lock);
        if (!m_changed.wait_for(guard, kDeadline, [&] { return m_counted; })) return false;
        posts = m_posts;
        readyChecks = m_readyChecks;
        return true;
    }
    // False when no K-line pull was answered in time.
    bool WaitForPull() {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, kDeadline, [&] { return m_answered; });
    }

private:
    // Reading the counts copies them: only every so many pushes.
    static constexpr std::uint64_t kPushesPerCount = 256;

    e2e::PluginHarness& m_plugin;
    std::uint64_t m_pushesDue = 0;  // window thread
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_counted = false;
    bool m_answered = false;
    std::uint64_t m_posts = 0;
    std::uint64_t m_readyChecks = 0;
};

TEST(PushFlood, NotReadyPushesDoNotFloodTheWindowThreadAndReadersAndBystandersAreServed) {
    e2e::PluginHarness plugin(std::string{}, FloodOptions());
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    hostsim::SimHost& host = plugin.Host();
    hostsim::QuoteFeed feed(host.Callbacks(), host.Recorder());
    NotReadyFlood relay(plugin, feed);
    plugin.RunOnWindowThread([&] {
        host.Market().SetListener(&relay);
        host.Market().HoldPullAnswers();  // every push finds its K-lines not ready until released
    });

    const std::string flood = RegistrationLines(host.Universe(), kFirstKLinePush, kLastKLinePush);
    const std::string reading = flood + RegistrationLines(host.Universe(), kTickPush, kTickPush);
    host.Recorder().SetCounting(true);
    std::uint64_t postsBefore = 0;
    plugin.RunOnWindowThread([&] { postsBefore = platform::PostedCountForTest(plugin.WindowThread()); });

    std::atomic<bool> stop{false};
    std::atomic<int> cuts{0};
    Received received;
    const int readerFd = testsupport::ConnectLoopback(plugin.Port());
    ASSERT_GE(readerFd, 0);
    std::thread reader([&] { ReadEverything(readerFd, reading, stop, received); });
    std::vector<std::thread> flooders;
    for (int i = 0; i < kFlooders; ++i)
        flooders.emplace_back([&] { testsupport::FloodWithoutReading(plugin.Port(), flood, stop, cuts); });

    std::uint64_t posts = 0;
    std::uint64_t readyChecks = 0;
    const bool flooded = relay.WaitForFlood(posts, readyChecks);
    posts -= postsBefore;
    plugin.RunOnWindowThread([&] { host.Market().ReleasePullAnswers(); });
    const bool pulled = flooded && relay.WaitForPull();

    // Once the K-lines are ready the reader gets them, while the flood goes on; a bystander is answered.
    bool kLinesArrived = false;
    long ticksBefore = 0;
    {
        std::unique_lock guard(received.lock);
        ticksBefore = received.tickPushes;
        kLinesArrived = pulled && received.changed.wait_for(guard, kDeadline, [&] {
            return received.closed || (received.kLinePushes > 0 && received.tickPushes > ticksBefore);
        });
    }
    testsupport::TcpClient bystander(plugin.Port());
    const bool answered =
        bystander.Send(e2e::Request403(9902) + "\r\n") &&
        bystander.ReadMessage(std::chrono::duration_cast<milliseconds>(kDeadline)) == e2e::Reply403(9902);
    bool readerClosed = false;
    {
        std::lock_guard guard(received.lock);
        readerClosed = received.closed;
    }
    stop = true;
    reader.join();
    for (std::thread& t : flooders) t.join();
    close(readerFd);
    plugin.Stop();  // before the relay goes: the market reports to it until then

    RecordProperty("flooders_cut", cuts.load());
    ASSERT_TRUE(flooded) << "the flood found fewer than " << kNotReadyPushesAtLeast << " pushes not ready";
    ASSERT_TRUE(pulled) << "no K-line pull was answered";
    EXPECT_LT(posts * kNotReadyPushesPerPostAtLeast, readyChecks)
        << posts << " messages posted to the window thread for " << readyChecks << " not-ready pushes";
    EXPECT_TRUE(kLinesArrived) << "the reading client got no K-line push once they were ready";
    EXPECT_FALSE(readerClosed) << "the reading client was cut";
    EXPECT_TRUE(answered) << "the bystander was not answered";
}

// ---- through vorn-host --------------------------------------------------------------------------------

#if defined(__SANITIZE_THREAD__)
constexpr int kHostFlooders = 2;
#else
constexpr int kHostFlooders = 8;
#endif
constexpr int kBystanderProtocol = 9903;
constexpr std::size_t kBaselineProbes = 100;
constexpr std::size_t kFloodProbes = 200;
// A request sent as a tick's pushes begin waits for the whole tick when they are made in one go, for a
// turn of them (of the dozens a flooded tick takes) when they are made a bounded number at a time.
constexpr double kTicksPerRoundTripAtLeast = 4;
// A request arriving while a tick's pushes are made waits for all of them when they are made in one go;
// made a bounded number at a time, most probes sent as a tick's pushes begin are answered among them.
constexpr std::size_t kProbesPerSplitTickAtMost = 4;
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr std::size_t kRecentProbes = 8;

// The value of a message's first member `"key":"value"` (its last one when last is set).
std::optional<std::string_view> MemberText(std::string_view message, std::string_view key,
                                           bool last = false) {
    std::string pattern = "\"";
    pattern += key;
    pattern += "\":\"";
    const std::size_t at = last ? message.rfind(pattern) : message.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + pattern.size();
    const std::size_t end = message.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return message.substr(start, end - start);
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// A bystander that reads its own tick pushes of every stock and, whenever the pushes of a market's next
// tick begin and no request of its own is out, sends a 403. Each probe notes its round trip and whether a
// push of the tick that began it came after the reply: the request was handled among that tick's pushes.
// The time from one tick's pushes of a market to the next one's is the tick as the flood makes it last.
class TickProbe {
public:
    struct Probe {
        std::string market;
        std::string time;  // of the tick whose pushes began when it was sent
        steady_clock::time_point sent;
        double roundTripMs = -1;  // -1: no reply yet
        bool split = false;
    };

    explicit TickProbe(int port) : m_fd(testsupport::ConnectLoopback(port)) {}
    ~TickProbe() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    void Send(std::string lines) { m_unsent += lines; }

    // Reads until `more` probes sent from now on have their replies; false at the deadline or when the
    // server closes.
    bool RunProbes(std::size_t more, steady_clock::time_point deadline) {
        const std::size_t wanted = m_probes.size() + more;
        return ReadUntil([&] { return Answered() >= wanted; }, deadline);
    }
    bool WaitForKLinePush(steady_clock::time_point deadline) {
        return ReadUntil([&] { return m_kLinePushes > 0; }, deadline);
    }
    // The probes with replies from index `first` on.
    std::vector<Probe> ProbesFrom(std::size_t first) const {
        std::vector<Probe> answered;
        for (std::size_t i = first; i < m_probes.size(); ++i) {
            if (m_probes[i].roundTripMs >= 0) answered.push_back(m_probes[i]);
        }
        return answered;
    }
    std::size_t ProbeCount() const { return m_probes.size(); }
    // Milliseconds from the start of a market's pushes of a tick to the start of its next, from index first.
    std::vector<double> TicksFrom(std::size_t first) const {
        return {m_ticks.begin() + static_cast<std::ptrdiff_t>(std::min(first, m_ticks.size())),
                m_ticks.end()};
    }
    std::size_t TickCount() const { return m_ticks.size(); }

private:
    std::size_t Answered() const { return m_probes.size() - (m_outstanding ? 1 : 0); }

    template <class Done>
    bool ReadUntil(Done done, steady_clock::time_point deadline) {
        std::vector<char> chunk(1 << 16);
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{m_fd, static_cast<short>(POLLIN | (m_unsent.empty() ? 0 : POLLOUT)), 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            if ((p.revents & POLLOUT) && !m_unsent.empty()) {
                const ssize_t n = send(m_fd, m_unsent.data(), m_unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) m_unsent.erase(0, static_cast<std::size_t>(n));
            }
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = recv(m_fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) return false;
            m_pending.append(chunk.data(), static_cast<std::size_t>(n));
            std::size_t start = 0;
            for (std::size_t end; (end = m_pending.find("\r\n\r\n", start)) != std::string::npos;
                 start = end + 4) {
                Take(std::string_view(m_pending.data() + start, end - start));
            }
            m_pending.erase(0, start);
        }
        return true;
    }

    void Take(std::string_view message) {
        const std::optional<std::string_view> protocol = MemberText(message, "Protocol");
        if (protocol == "1032") ++m_kLinePushes;
        if (protocol == std::to_string(kBystanderProtocol) && m_outstanding) {
            Probe& probe = m_probes.back();
            probe.roundTripMs =
                std::chrono::duration<double, std::milli>(steady_clock::now() - probe.sent).count();
            m_outstanding = false;
        }
        if (protocol != "1033") return;
        const std::optional<std::string_view> market = MemberText(message, "Market");
        const std::optional<std::string_view> time = MemberText(message, "Time", true);
        if (!market || !time) return;
        // Only the probes of the tick under way can match; it began one per market at most.
        const std::size_t recent = std::min(m_probes.size(), kRecentProbes);
        for (std::size_t i = m_probes.size() - recent; i < m_probes.size(); ++i) {
            Probe& probe = m_probes[i];
            if (probe.roundTripMs >= 0 && probe.market == *market && probe.time == *time) probe.split = true;
        }
        Latest& latest = m_latest[std::string(*market)];
        if (latest.time == *time) return;
        const steady_clock::time_point now = steady_clock::now();
        if (!latest.time.empty()) {
            m_ticks.push_back(std::chrono::duration<double, std::milli>(now - latest.began).count());
        }
        latest = {std::string(*time), now};
        if (!m_outstanding && m_unsent.empty()) {
            const std::string request = e2e::Request403(kBystanderProtocol) + "\r\n";
            m_probes.push_back({std::string(*market), std::string(*time), steady_clock::now()});
            m_outstanding = send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(request.size());
            if (!m_outstanding) m_probes.pop_back();
        }
    }

    int m_fd;
    std::string m_unsent;
    std::string m_pending;
    std::vector<Probe> m_probes;
    bool m_outstanding = false;
    long m_kLinePushes = 0;
    struct Latest {
        std::string time;  // of the market's tick whose pushes came last
        steady_clock::time_point began;
    };
    std::map<std::string, Latest> m_latest;  // by market
    std::vector<double> m_ticks;
};

std::vector<double> RoundTrips(const std::vector<TickProbe::Probe>& probes) {
    std::vector<double> trips;
    for (const TickProbe::Probe& probe : probes) trips.push_back(probe.roundTripMs);
    return trips;
}

TEST(PushFloodThroughTheHost, ABystanderIsAnsweredAmongTheFloodsPushesNotBehindAWholeTickOfThem) {
    e2e::PluginHarness plugin;  // only its copy of the plug-in and config.ini: vorn-host runs it
    HostProcess host;
    ASSERT_TRUE(host.Start({"--plugin", plugin.PluginPath(), "--tick-ms", "20", "--heartbeat-ms", "0"}));
    ASSERT_TRUE(host.WaitForStderr("running", kStartTimeout)) << host.Stderr();
    const hostsim::StockUniverse universe(1);  // vorn-host's default seed
    const auto deadline = steady_clock::now() + kDeadline;

    TickProbe bystander(plugin.Port());
    ASSERT_TRUE(bystander.Connected());
    bystander.Send(RegistrationLines(universe, kTickPush, kTickPush));
    ASSERT_TRUE(bystander.RunProbes(kBaselineProbes, deadline)) << "no baseline";
    const std::vector<double> baseline = RoundTrips(bystander.ProbesFrom(0));

    // The bystander's own K-line push shows when the K-lines are ready and every push reads them.
    bystander.Send(RegistrationLine(1, "00700", kFirstKLinePush));
    std::atomic<bool> stop{false};
    std::atomic<int> cuts{0};
    const std::string flood = RegistrationLines(universe, kFirstKLinePush, kLastKLinePush);
    std::vector<std::thread> flooders;
    for (int i = 0; i < kHostFlooders; ++i)
        flooders.emplace_back([&] { testsupport::FloodWithoutReading(plugin.Port(), flood, stop, cuts); });
    const bool ready = bystander.WaitForKLinePush(deadline);
    const std::size_t floodFirst = bystander.ProbeCount();
    const std::size_t floodTicksFirst = bystander.TickCount();
    const bool probed = ready && bystander.RunProbes(kFloodProbes, deadline);
    stop = true;
    for (std::thread& t : flooders) t.join();
    ASSERT_TRUE(host.Signal(SIGTERM));
    const std::optional<int> status = host.WaitExit(std::chrono::duration_cast<milliseconds>(kDeadline));

    const std::vector<TickProbe::Probe> flooded = bystander.ProbesFrom(floodFirst);
    const std::vector<double> trips = RoundTrips(flooded);
    const std::vector<double> ticks = bystander.TicksFrom(floodTicksFirst);
    const std::size_t split = static_cast<std::size_t>(
        std::count_if(flooded.begin(), flooded.end(), [](const TickProbe::Probe& p) { return p.split; }));
    RecordProperty("baseline_p50_us", static_cast<int>(1000 * Percentile(baseline, 0.5)));
    RecordProperty("baseline_p90_us", static_cast<int>(1000 * Percentile(baseline, 0.9)));
    RecordProperty("flood_p50_us", static_cast<int>(1000 * Percentile(trips, 0.5)));
    RecordProperty("flood_p90_us", static_cast<int>(1000 * Percentile(trips, 0.9)));
    RecordProperty("flood_max_us", static_cast<int>(1000 * Percentile(trips, 1.0)));
    RecordProperty("flood_tick_p50_us", static_cast<int>(1000 * Percentile(ticks, 0.5)));
    RecordProperty("split_probes", static_cast<int>(split));
    RecordProperty("flooders_cut", cuts.load());
    ASSERT_TRUE(ready) << "the K-lines never became ready";
    ASSERT_TRUE(probed) << "the bystander was not answered through the flood";
    ASSERT_GE(flooded.size(), kFloodProbes);
    EXPECT_GE(split * kProbesPerSplitTickAtMost, flooded.size())
        << split << " of " << flooded.size() << " probes answered among the pushes of the tick they began in";
    EXPECT_LE(kTicksPerRoundTripAtLeast * Percentile(trips, 0.9), Percentile(ticks, 0.5))
        << "p90 round trip " << Percentile(trips, 0.9) << " ms in the flood, whose ticks took "
        << Percentile(ticks, 0.5) << " ms (median); " << Percentile(baseline, 0.9) << " ms before it";
    EXPECT_EQ(status, 0) << "vorn-host did not stop cleanly in the flood: " << host.Stderr();
}

}  // namespace
