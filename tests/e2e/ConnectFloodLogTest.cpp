// Clients that connect without end cannot fill the disk through the API log: over all connections
// together, at most 20 lines of refused connections and 20 of closed connections are written in any second,
// a line of each kind's own says how many were left out, and every close still reaches the services.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "LogLineWindow.h"
#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::MostLinesWithin;
using e2e::Reply403;
using e2e::Request403;

// Long enough to pass two windows of the limit.
constexpr auto kFloodFor = std::chrono::milliseconds(2500);
constexpr auto kDeadline = std::chrono::seconds(60);
// A refused or closed connection's line, or one that says how many were left out, with its time stamp,
// the longest reason and its line end.
constexpr std::size_t kMostBytesPerLine = 160;
constexpr const char* kClosedCall = "IHostQuoteRequest::NotifySocketClosed";

constexpr const char* kRefusedLine = "] CPluginNetwork::AccpetLoop Error - Only Support Conntect Count = 64";
const std::regex kRefusedLeftOut(
    R"(\] CPluginNetwork::AccpetLoop Error - (\d+) refused connections not logged$)");
constexpr const char* kClosedLine = "] CPluginNetwork::NotifySocketClosed socket=";
const std::regex kClosedLeftOut(
    R"(\] CPluginNetwork::NotifySocketClosed (\d+) closed connections not logged$)");

class ConnectFlood : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    static void ExpectServed(testsupport::TcpClient& client, int protocol) {
        ASSERT_TRUE(client.Send(Request403(protocol) + "\r\n"));
        EXPECT_EQ(client.ReadMessage(), Reply403(protocol)) << "protocol " << protocol;
    }
    e2e::LinesOfKind CountLines(const char* text, const std::regex& leftOut) const {
        return e2e::CountLinesOfKind(m_plugin.ReadApiLog(), text, leftOut);
    }
    // Runs one connect (which must see the server close it: its log line, written or left out, is decided
    // by then) for kFloodFor, then on until the lines left out since the last one written have been told,
    // before the next one written: the counts then add up to the connects made. Returns the lines counted
    // and the time the flood took.
    e2e::LinesOfKind Flood(const std::function<bool()>& connectOnce, const char* text,
                           const std::regex& leftOut, Clock::duration& took) {
        const Clock::time_point start = Clock::now();
        while (Clock::now() < start + kFloodFor) {
            if (!connectOnce()) return {};
            ++m_connects;
        }
        e2e::LinesOfKind lines = CountLines(text, leftOut);
        while (lines.written + lines.leftOut < m_connects && Clock::now() < start + kDeadline) {
            if (!connectOnce()) return {};
            ++m_connects;
            lines = CountLines(text, leftOut);
        }
        took = Clock::now() - start;
        return lines;
    }
    // The bounds every kind keeps, for a flood of m_connects connects over took.
    void ExpectBounded(const e2e::LinesOfKind& lines, Clock::duration took, std::size_t logGrowth) const {
        EXPECT_EQ(lines.written + lines.leftOut, m_connects);
        // The first window's lines, and one written once it had passed.
        EXPECT_GT(lines.written, e2e::kMaxLinesPerWindow);
        EXPECT_LE(lines.written, MostLinesWithin(took)) << "flood of " << m_connects << " connects";
        EXPECT_GT(lines.leftOutLines, 0u);
        EXPECT_LE(lines.leftOutLines, lines.written);  // at most one before each line written
        EXPECT_LE(logGrowth, 2 * MostLinesWithin(took) * kMostBytesPerLine)
            << "after " << m_connects << " connects";
    }

    e2e::PluginHarness m_plugin;
    std::size_t m_connects = 0;
};

TEST_F(ConnectFlood, RefusedConnectsAtTheLimitLogAtMostTwentyLinesASecondAndSayHowManyWereLeftOut) {
    std::vector<std::unique_ptr<testsupport::TcpClient>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<testsupport::TcpClient>(m_plugin.Port()));
        ExpectServed(*held.back(), 9000 + i);
    }
    const std::size_t logBefore = m_plugin.ReadApiLog().size();
    Clock::duration took{};
    const e2e::LinesOfKind lines = Flood(
        [&] {
            testsupport::TcpClient refused(m_plugin.Port());
            return refused.Connected() && refused.WaitForClose();
        },
        kRefusedLine, kRefusedLeftOut, took);
    ExpectBounded(lines, took, m_plugin.ReadApiLog().size() - logBefore);
    EXPECT_EQ(m_plugin.Host().Recorder().Count(kClosedCall), 0u);  // never registered, never reported
    ExpectServed(*held.front(), 9100);
    ExpectServed(*held.back(), 9101);
}

TEST_F(ConnectFlood, ConnectAndCloseChurnLogsAtMostTwentyClosesASecondAndEveryCloseReachesTheServices) {
    const std::size_t logBefore = m_plugin.ReadApiLog().size();
    Clock::duration took{};
    // The server closes its side once the services have been told of the close.
    const e2e::LinesOfKind lines = Flood(
        [&] {
            testsupport::TcpClient client(m_plugin.Port());
            if (!client.Connected()) return false;
            client.ShutdownWrite();
            return client.WaitForClose();
        },
        kClosedLine, kClosedLeftOut, took);
    ExpectBounded(lines, took, m_plugin.ReadApiLog().size() - logBefore);
    EXPECT_EQ(m_plugin.Host().Recorder().Count(kClosedCall), m_connects);
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "Only Support Conntect Count"), 0u);
    testsupport::TcpClient after(m_plugin.Port());
    ExpectServed(after, 9200);
}

}  // namespace
