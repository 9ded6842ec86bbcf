// Lines that hold more JSON values than the plug-in reads (200 000: members and elements at any depth) are
// handled as unparsable lines, refused for the cost of counting, and nothing more: the line at the bound is
// answered, the one past it is logged with its length alone and gets no reply, a snapshot request for
// 60 000 stocks is still answered, and a client that keeps sending lines of millions of values leaves other
// connections their round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using e2e::Reply403;
using e2e::Request403;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr std::size_t kBound = 200000;
constexpr const char* kUnparsableHead = "] CPluginModule::ParseRecvData Error :  bufLen=";
constexpr auto kDeadline = std::chrono::seconds(120);

// A 403 request whose one member more is an array of elements, so that the line holds elements + 3 values.
std::string PaddedRequest403(int protocol, std::size_t elements, const std::string& element) {
    std::string line = R"({"Protocol":")" + std::to_string(protocol) + R"(","Version":"1","Pad":[)";
    line.reserve(line.size() + elements * (element.size() + 1) + 2);
    for (std::size_t i = 0; i < elements; ++i) {
        if (i != 0) line += ',';
        line += element;
    }
    return line + "]}";
}

std::string UnparsableLogLine(std::size_t length) {
    return kUnparsableHead + std::to_string(length) + " Str=\r\n";
}

class ValueBound : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    e2e::PluginHarness m_plugin;
};

TEST_F(ValueBound, ALineAtTheBoundIsAnsweredAndOneValuePastItIsHandledAsAnUnparsableLine) {
    testsupport::TcpClient client(m_plugin.Port());
    const std::string past = PaddedRequest403(8000, kBound - 3 + 1, "null");
    const std::string atBound = PaddedRequest403(8001, kBound - 3, "null");
    // The marker's answer comes first: the line before it got none.
    ASSERT_TRUE(client.Send(past + "\r\n" + Request403(9500) + "\r\n"));
    EXPECT_EQ(client.ReadMessage(kDeadline), Reply403(9500));
    ASSERT_TRUE(client.Send(atBound + "\r\n" + Request403(9501) + "\r\n"));
    EXPECT_EQ(client.ReadMessage(kDeadline), Reply403(8001));
    EXPECT_EQ(client.ReadMessage(kDeadline), Reply403(9501));
    const std::string log = m_plugin.ReadApiLog();
    EXPECT_EQ(e2e::CountOf(log, kUnparsableHead), 1u);
    EXPECT_EQ(e2e::CountOf(log, UnparsableLogLine(past.size())), 1u);
}

TEST_F(ValueBound, ASnapshotRequestForSixtyThousandStocksIsStillAnswered) {
    constexpr std::size_t kStocks = 60000;
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[)";
    for (std::size_t i = 0; i < kStocks; ++i)
        line += std::string(i > 0 ? "," : "") + R"({"Market":"2","StockCode":"QLTX"})";
    line += "]}}";
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Send(line + "\r\n"));
    const auto reply = client.ReadMessage(kDeadline);
    ASSERT_TRUE(reply.has_value()) << "no answer";
    EXPECT_EQ(reply->rfind(R"({"ErrCode":"0","ErrDesc":"","Protocol":"1015","RetData":{"SnapshotArr":[)", 0),
              0u)
        << reply->substr(0, 200);
    EXPECT_EQ(e2e::CountOf(*reply, R"("StockCode":"QLTX")"), kStocks);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), kUnparsableHead), 0u);
}

// Round trips of a bystander while one client sends lines past the bound are judged against the same
// client's before that client came, on the same machine under the same load: at most this many times slower,
// plus what it may wait behind the window thread's copying and wiping of one of the flood's blocks, which on
// a loaded machine under AddressSanitizer takes tens of milliseconds. A window thread that read such lines
// would hold every other connection for a second and more per line, even in an optimised build.
constexpr double kSlowerAtMost = 20.0;
constexpr double kJitterMs = 250.0;
constexpr int kRoundTrips = 200;
// The bystander measures until the flooder has sent this many lines while it did.
constexpr std::size_t kLinesWhileMeasured = 5;
// A 1015 whose stock list holds two million numbers: about 4 MB.
constexpr std::size_t kFloodElements = 2000000;

double MedianOf(std::vector<double> ms) {
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

TEST_F(ValueBound, ABystanderKeepsItsRoundTripWhileAnotherClientSendsLinesOfMillionsOfValues) {
    std::string flood = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[)";
    for (std::size_t i = 0; i < kFloodElements; ++i) flood += i > 0 ? ",1" : "1";
    flood += "]}}\r\n";

    testsupport::TcpClient bystander(m_plugin.Port());
    const auto deadline = steady_clock::now() + kDeadline;
    std::vector<double> tripsMs;
    const auto roundTrip = [&] {
        const auto start = steady_clock::now();
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - start);
        if (left.count() <= 0 || !bystander.Send(Request403(9600) + "\r\n") ||
            bystander.ReadMessage(left) != Reply403(9600))
            return false;
        tripsMs.push_back(std::chrono::duration<double, std::milli>(steady_clock::now() - start).count());
        return true;
    };
    for (int i = 0; i < kRoundTrips; ++i) ASSERT_TRUE(roundTrip());
    const double baselineMs = MedianOf(tripsMs);

    std::mutex lock;
    std::condition_variable changed;
    bool flooderReady = false;
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> stop{false};
    // Answers the flooder got before each of its two markers' (-1: the marker's never came).
    int answersBeforeFirst = -1;
    int answersBeforeLast = -1;
    std::thread flooder([&] {
        testsupport::TcpClient client(m_plugin.Port());
        const auto answersBefore = [&](int marker) {
            int others = 0;
            if (!client.Send(Request403(marker) + "\r\n")) return -1;
            for (auto answer = client.ReadMessage(kDeadline); answer != Reply403(marker);
                 answer = client.ReadMessage(kDeadline)) {
                if (!answer) return -1;
                ++others;
            }
            return others;
        };
        // Once the marker is answered the plug-in has handled a line.
        if (client.Send(flood)) answersBeforeFirst = answersBefore(9700);
        {
            std::lock_guard guard(lock);
            flooderReady = true;
            changed.notify_all();
        }
        while (answersBeforeFirst >= 0 && !stop && client.Send(flood)) ++sent;
        if (answersBeforeFirst >= 0) answersBeforeLast = answersBefore(9701);
    });
    {
        std::unique_lock guard(lock);
        changed.wait_until(guard, deadline, [&] { return flooderReady; });
    }
    tripsMs.clear();
    const std::size_t sentBefore = sent;
    bool measured = answersBeforeFirst >= 0;
    while (measured && (tripsMs.size() < kRoundTrips || sent - sentBefore < kLinesWhileMeasured))
        measured = roundTrip();
    const std::size_t sentWhileMeasured = sent - sentBefore;
    stop = true;
    flooder.join();

    ASSERT_TRUE(measured) << "no answer before the deadline; " << tripsMs.size() << " round trips, "
                          << sentWhileMeasured << " lines sent while measured";
    EXPECT_LT(MedianOf(tripsMs), baselineMs * kSlowerAtMost + kJitterMs)
        << "median round trip in ms, " << baselineMs << " before the flood, " << sentWhileMeasured
        << " lines sent while measured";
    // The flooder's lines got no answer.
    EXPECT_EQ(answersBeforeFirst, 0);
    EXPECT_EQ(answersBeforeLast, 0);
    EXPECT_GE(e2e::CountOf(m_plugin.ReadApiLog(), UnparsableLogLine(flood.size() - 2)), 1u);
}

}  // namespace
