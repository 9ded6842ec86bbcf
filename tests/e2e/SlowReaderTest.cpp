// Clients that write requests and do not read the answers, through the plug-in in the simulated host: the
// plug-in stops reading such a client while its answers are queued, so the host stays small, other clients
// keep their round trip, and the client gets every answer, in order, once it reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HeapInUse.h"
#include "support/ApiText.h"
#include "support/LoopbackConnect.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using e2e::Reply403;
using e2e::Request403;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kSmallBuffer = 4096;
constexpr int kWriterSendBuffer = 64 * 1024;
// A writer whose socket takes nothing for this long is held back by the server, not by a busy machine
// (the server reads a client that is not held back within milliseconds).
constexpr int kStalledAfterMs = 1000;
// Before it holds the writers back the server answers some hundred thousand of their requests: seconds in an
// optimised build, 90 s and more under AddressSanitizer on a loaded machine.
constexpr auto kStallDeadline = std::chrono::seconds(240);
// Round trips while writers are held back are judged against the same client's before any writer came, on
// the same machine under the same load: at most this many times slower, plus a scheduler's jitter that
// counts where the baseline is a few microseconds. A server still busy with the writers is slower by far.
constexpr double kSlowerAtMost = 5.0;
constexpr double kJitterMs = 2.0;
constexpr const char* kClosedCall = "IHostQuoteRequest::NotifySocketClosed";
constexpr const char* kNotReadingLine = "client not reading, connection closed";

// A loopback client socket that writes without blocking; the small buffers keep what the kernel holds for
// it small, so that its writes soon wait for the server.
int ConnectWriter(int port, int receiveBuffer) {
    const int fd = testsupport::ConnectLoopback(port, receiveBuffer, kWriterSendBuffer);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Writes bytes from at on without reading anything. Once the socket has stayed full for kStalledAfterMs,
// stalled is set and the writing gives up when stop is set (else it waits on). False when the connection
// fails or the writing gave up; at tells how far it came.
bool WriteUntilStopped(int fd, const std::string& bytes, std::size_t& at, bool& stalled,
                       const std::atomic<bool>& stop) {
    while (at < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, stalled ? 100 : kStalledAfterMs);
        if (ready == 0) stalled = true;
        if (ready == 0 && stop) return false;
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP))) return false;
    }
    return true;
}

// Counts threads that have reached a state, so the test can wait for all of them.
class Tally {
public:
    void Add() {
        std::lock_guard lock(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    bool WaitFor(int count, std::chrono::seconds timeout) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_count >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

class SlowReaders : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    e2e::PluginHarness m_plugin;
};

TEST_F(SlowReaders, ClientsThatNeverReadLeaveTheHostSmallAndOthersTheirRoundTrip) {
    constexpr int kWriters = 8;
    constexpr std::size_t kHeapGrowthLimit = 256u << 20;
    std::string batch;
    while (batch.size() < 64 * 1024) batch += Request403(9900) + "\r\n";

    testsupport::TcpClient probe(m_plugin.Port());
    const auto deadline = steady_clock::now() + kStallDeadline;
    const auto roundTrips = [&](int count, std::vector<double>& ms) {
        ms.clear();
        for (int i = 0; i < count; ++i) {
            const auto start = steady_clock::now();
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - start);
            if (left.count() <= 0 || !probe.Send(Request403(9901) + "\r\n") ||
                probe.ReadMessage(left) != Reply403(9901))
                return false;
            ms.push_back(std::chrono::duration<double, std::milli>(steady_clock::now() - start).count());
        }
        return true;
    };
    const auto medianOf = [](std::vector<double> ms) {
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        return ms[ms.size() / 2];
    };
    std::vector<double> tripsMs;
    ASSERT_TRUE(roundTrips(200, tripsMs));
    const double baselineMs = medianOf(tripsMs);
    const double fastMs = baselineMs * kSlowerAtMost + kJitterMs;

    const std::size_t heapBefore = e2e::HeapInUse();
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    Tally stalled;
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&] {
            const int fd = ConnectWriter(m_plugin.Port(), kSmallBuffer);
            bool isStalled = false;
            bool counted = false;
            while (!stop) {
                std::size_t at = 0;
                if (!WriteUntilStopped(fd, batch, at, isStalled, stop) && !stop) {
                    if (!isStalled) ++failed;
                }
                if (isStalled && !counted) {
                    counted = true;
                    stalled.Add();
                }
            }
            close(fd);
        });
    }
    const bool allStalled = stalled.WaitFor(kWriters, kStallDeadline);
    EXPECT_TRUE(allStalled) << "the server went on reading clients that do not read";

    // The writers go on trying to write while the probe measures its round trip again. Its first answers
    // wait for the work the server took on before it held the writers back (long on a slow, shared
    // machine): the round trips are measured once a run of them is fast.
    bool settled = false;
    while (allStalled && !settled && roundTrips(20, tripsMs)) settled = medianOf(tripsMs) < fastMs;
    EXPECT_TRUE(settled) << "no run of fast round trips before the deadline";
    const bool measured = settled && roundTrips(200, tripsMs);
    const std::size_t heapGrowth = e2e::HeapInUse() - std::min(heapBefore, e2e::HeapInUse());
    stop = true;
    for (std::thread& t : writers) t.join();

    EXPECT_EQ(failed.load(), 0);
    EXPECT_LT(heapGrowth, kHeapGrowthLimit);
    if (measured) {
        EXPECT_LT(medianOf(tripsMs), fastMs)
            << "median round trip in ms, " << baselineMs << " before the writers";
    }
}

// The client writes numbered requests until the server stops reading it, then reads slowly but steadily:
// it gets one answer to each request, in order, and is never closed.
TEST_F(SlowReaders, PausedClientGetsEveryAnswerInOrderOnceItReadsAgain) {
    constexpr int kFirst = 1000000;
    constexpr int kMaxRequests = 2000000;
    constexpr std::size_t kReadChunk = 32 * 1024;
    const int fd = ConnectWriter(m_plugin.Port(), kSmallBuffer);
    ASSERT_GE(fd, 0);

    int written = 0;
    bool stalled = false;
    const std::atomic<bool> giveUp{true};  // a stalled write returns instead of waiting on
    std::string batch;
    std::size_t at = 0;
    while (!stalled && written < kMaxRequests) {
        batch.clear();
        for (int i = 0; i < 1000; ++i)
            batch += R"({"Protocol":")" + std::to_string(kFirst + written + i) + "\"}\n";
        at = 0;
        if (!WriteUntilStopped(fd, batch, at, stalled, giveUp) && !stalled) FAIL() << "the connection failed";
        written += 1000;
    }
    ASSERT_TRUE(stalled) << "the server read all " << written << " requests of a client that does not read";

    // Now read; the rest of the last batch is written meanwhile, once the server takes it.
    const std::atomic<bool> waitOn{false};
    bool ignored = true;
    std::thread rest([&] { WriteUntilStopped(fd, batch, at, ignored, waitOn); });
    std::string received;
    int next = kFirst;
    const auto deadline = steady_clock::now() + kStallDeadline;
    std::vector<char> chunk(kReadChunk);
    bool inOrder = true;
    while (next < kFirst + written && inOrder && steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
        if (n <= 0) break;
        received.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t at = 0;
        for (std::size_t end; (end = received.find("\r\n\r\n", at)) != std::string::npos; at = end + 4) {
            const std::string expected = Reply403(next);
            if (received.compare(at, end + 4 - at, expected) != 0) {
                inOrder = false;
                ADD_FAILURE() << "answer " << next - kFirst << ": " << received.substr(at, end + 4 - at);
                break;
            }
            ++next;
        }
        received.erase(0, at);
        poll(nullptr, 0, 1);  // a slow reader: about 32 KiB a millisecond
    }
    rest.join();
    EXPECT_EQ(next - kFirst, written) << "answers received of " << written;
    // Nothing is answered twice.
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 200), 0) << "more bytes after the last answer";
    EXPECT_EQ(m_plugin.Host().Recorder().Count(kClosedCall), 0u);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), kNotReadingLine), 0u);
    close(fd);
}

// One snapshot request whose reply (about 1.1 KiB a stock) passes the queue's limit at once: the client is
// cut while it reads everything. Every time, it must see the close within a second of the host's close
// report, not only once some other connection wakes the server's threads.
TEST_F(SlowReaders, AClientCutForItsQueueSeesTheCloseWithinASecondEveryTime) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "each try writes 70 MiB of replies, which takes minutes under ThreadSanitizer";
#endif
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kTries = 2;  // each try writes 70 MiB of replies, about ten times slower than optimised
#else
    constexpr int kTries = 10;
#endif
    constexpr int kStocks = 66665;  // the most a request line may name: 199 999 JSON values
    constexpr auto kCloseSeenWithin = std::chrono::seconds(1);
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[)";
    for (int i = 0; i < kStocks; ++i)
        line += std::string(i > 0 ? "," : "") + R"({"Market":"1","StockCode":"00700"})";
    line += "]}}\r\n";

    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        testsupport::TcpClient client(m_plugin.Port());
        ASSERT_TRUE(client.Connected());
        std::mutex lock;
        std::condition_variable changed;
        bool closed = false;
        std::thread reader([&] {
            std::vector<char> chunk(1 << 20);
            while (recv(client.Fd(), chunk.data(), chunk.size(), 0) > 0) {
            }
            std::lock_guard guard(lock);
            closed = true;
            changed.notify_all();
        });
        const bool sent = client.Send(line);
        const bool cut = sent && m_plugin.Host().Recorder().WaitForCount(
                                     kClosedCall, static_cast<std::size_t>(attempt + 1),
                                     std::chrono::duration_cast<milliseconds>(kStallDeadline));
        bool seen = false;
        {
            std::unique_lock guard(lock);
            seen = cut && changed.wait_for(guard, kCloseSeenWithin, [&] { return closed; });
        }
        shutdown(client.Fd(), SHUT_RDWR);  // ends the reader when the server's close never came
        reader.join();
        ASSERT_TRUE(sent);
        ASSERT_TRUE(cut) << "the client was not cut";
        EXPECT_TRUE(seen) << "no close within " << kCloseSeenWithin.count() << " s of the cut";
    }
    // The send thread writes its line after the host has heard of the close; stopping joins it.
    m_plugin.Stop();
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), kNotReadingLine), static_cast<std::size_t>(kTries));
}

}  // namespace
