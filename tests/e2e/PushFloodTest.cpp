// Clients that register every K-line push of every stock and never read, in a market that ticks every
// 20 ms, through the plug-in in the simulated host. Until the plug-in's first re-pull is answered every such
// push finds its K-lines not ready and queues a re-pull: the window thread must not get one posted message
// for each of them (they would stand ahead of every reply, push and host answer), a client with the same
// registrations that reads everything gets its pushes and is never cut, and a bystander is answered.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/Utf8.h"
#include "platform/WindowThread.h"
#include "support/ApiText.h"
#include "support/LoopbackConnect.h"
#include "support/MarketRelay.h"
#include "support/NonReadingClient.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer on a busy machine the pushes to four flooders' registrations outgrow the market's
// tick, and the bystander waits minutes behind them; one flooder still floods the window thread.
constexpr int kFlooders = 1;
#else
constexpr int kFlooders = 4;
#endif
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

std::string RegistrationLines(const hostsim::StockUniverse& universe, int firstType, int lastType) {
    std::string lines;
    for (const hostsim::SimStock& stock : universe.Stocks()) {
        for (int type = firstType; type <= lastType; ++type) {
            lines += R"({"Version":"1","Protocol":"1008","ReqParam":{"Market":")" +
                     std::to_string(stock.market) + R"(","StockCode":")" + WideToUtf8(stock.code.c_str()) +
                     R"(","StockPushType":")" + std::to_string(type) + "\"}}\r\n";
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

// Notes, on the window thread, the counts as they stand when the first K-line pull is answered.
class FirstKLinePull : public testsupport::MarketRelay {
public:
    FirstKLinePull(e2e::PluginHarness& plugin, hostsim::QuoteFeed& feed)
        : MarketRelay(feed), m_plugin(plugin) {}

    void OnPullAnswered(hostsim::PullKind kind, int cookie, int result) override {
        if (kind == hostsim::PullKind::KLData) {
            std::lock_guard guard(m_lock);
            if (!m_answered) {
                m_answered = true;
                m_posts = platform::PostedCountForTest(m_plugin.WindowThread());
                const auto counts = m_plugin.Host().Recorder().Counts();
                const auto ready = counts.find(kReadyCall);
                m_readyChecks = ready == counts.end() ? 0 : ready->second;
                m_changed.notify_all();
            }
        }
        MarketRelay::OnPullAnswered(kind, cookie, result);
    }

    // False when no K-line pull was answered in time.
    bool Wait(std::uint64_t& posts, std::uint64_t& readyChecks) {
        std::unique_lock guard(m_lock);
        if (!m_changed.wait_for(guard, kDeadline, [&] { return m_answered; })) return false;
        posts = m_posts;
        readyChecks = m_readyChecks;
        return true;
    }

private:
    e2e::PluginHarness& m_plugin;
    std::mutex m_lock;
    std::condition_variable m_changed;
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
    FirstKLinePull firstPull(plugin, feed);
    plugin.RunOnWindowThread([&] { host.Market().SetListener(&firstPull); });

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
    const bool pulled = firstPull.Wait(posts, readyChecks);
    posts -= postsBefore;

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
    ASSERT_TRUE(pulled) << "no K-line pull was answered";
    EXPECT_GE(readyChecks, kNotReadyPushesAtLeast) << "the flood found too few pushes not ready";
    EXPECT_LT(posts * kNotReadyPushesPerPostAtLeast, readyChecks)
        << posts << " messages posted to the window thread for " << readyChecks << " not-ready pushes";
    EXPECT_TRUE(kLinesArrived) << "the reading client got no K-line push once they were ready";
    EXPECT_FALSE(readerClosed) << "the reading client was cut";
    EXPECT_TRUE(answered) << "the bystander was not answered";
}

}  // namespace
