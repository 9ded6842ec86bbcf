// A client that sends unparsable lines without end cannot fill the disk through the API log: each
// connection writes at most 20 of their log lines in any second, and a line of its own says how many were
// left out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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

constexpr std::size_t kMaxPerWindow = e2e::kMaxLinesPerWindow;
constexpr auto kWindow = e2e::kLogLineWindow;
constexpr int kLinesPerBatch = 50;
constexpr std::size_t kLineBytes = 2000;
// A log line about an unparsable line or about those left out, with its time stamp and line end.
constexpr std::size_t kMostBytesPerLine = 120;
const std::string kUnparsableHead = "CPluginModule::ParseRecvData Error :  bufLen=";
const std::regex kLeftOutLine(
    R"(CPluginModule::ParseRecvData Error : (\d+) unparsable lines not logged, socket=(\d+))");

// What the log says about unparsable lines.
struct UnparsableLog {
    std::size_t written = 0;             // lines of an unparsable request
    std::size_t textAfterStr = 0;        // of them, lines with anything after " Str="
    std::vector<std::uint64_t> leftOut;  // the counts of the lines that say how many were left out
    std::vector<std::string> sockets;    // and the connection each names
};

UnparsableLog ReadUnparsableLog(const std::string& log) {
    UnparsableLog found;
    e2e::ForEachLogLine(log, [&](const std::string& line) {
        std::smatch match;
        if (line.find(kUnparsableHead) != std::string::npos) {
            ++found.written;
            if (line.substr(line.size() - 5) != " Str=") ++found.textAfterStr;
        } else if (std::regex_search(line, match, kLeftOutLine)) {
            found.leftOut.push_back(std::stoull(match[1]));
            found.sockets.push_back(match[2]);
        }
    });
    return found;
}

std::string Batch(int count, int probe) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string(kLineBytes, 'x') + "\r\n";
    return bytes + Request403(probe) + "\r\n";
}

class UnparsableFlood : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
    }
    // Sends a batch of unparsable lines and a probe, and waits for the probe's answer: every line before
    // it has then been handled.
    void SendBatch(testsupport::TcpClient& client, int count) {
        ASSERT_TRUE(client.Send(Batch(count, 9500)));
        ASSERT_EQ(client.ReadMessage(std::chrono::seconds(20)), Reply403(9500));
        m_sent += static_cast<std::size_t>(count);
    }

    e2e::PluginHarness m_plugin;
    std::size_t m_sent = 0;
};

TEST_F(UnparsableFlood, EachConnectionLogsAtMostTwentyLinesASecondAndSaysHowManyItLeftOut) {
    testsupport::TcpClient flooder(m_plugin.Port());
    ASSERT_TRUE(flooder.Connected());
    const std::size_t logBefore = m_plugin.ReadApiLog().size();
    const Clock::time_point start = Clock::now();
    SendBatch(flooder, kLinesPerBatch);
    // The first lines were written before this; a batch sent a window later finds the window open again.
    const Clock::time_point firstAnswered = Clock::now();
    while (Clock::now() < firstAnswered + kWindow) SendBatch(flooder, kLinesPerBatch);
    SendBatch(flooder, kLinesPerBatch);
    const Clock::duration flood = Clock::now() - start;

    const UnparsableLog log = ReadUnparsableLog(m_plugin.ReadApiLog());
    EXPECT_GE(log.written, kMaxPerWindow);
    EXPECT_LE(log.written, MostLinesWithin(flood)) << "flood of " << m_sent << " lines";
    EXPECT_EQ(log.textAfterStr, 0u);
    ASSERT_FALSE(log.leftOut.empty());
    std::uint64_t leftOut = 0;
    for (std::uint64_t count : log.leftOut) leftOut += count;
    // Lines left out after the last one written are told only before the next one written.
    EXPECT_LE(log.written + leftOut, m_sent);
    // At most one such line before each line written.
    EXPECT_LE(log.leftOut.size(), log.written);
    const std::size_t logGrowth = m_plugin.ReadApiLog().size() - logBefore;
    EXPECT_LE(logGrowth, 2 * MostLinesWithin(flood) * kMostBytesPerLine)
        << "of " << m_sent * kLineBytes << " bytes sent";

    // Another connection has a window of its own, whatever the first one's holds.
    testsupport::TcpClient other(m_plugin.Port());
    const std::size_t before = log.written;
    const std::size_t sentBefore = m_sent;
    SendBatch(other, static_cast<int>(kMaxPerWindow));
    const UnparsableLog after = ReadUnparsableLog(m_plugin.ReadApiLog());
    EXPECT_EQ(after.written - before, m_sent - sentBefore);
    for (const std::string& socket : log.sockets) EXPECT_EQ(socket, log.sockets.front());
}

}  // namespace
