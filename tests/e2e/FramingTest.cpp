/*
 * End-to-end tests of how a running plug-in cuts the bytes a TCP client sends into lines and which
 * of those lines it answers. Each test gets its own plug-in and a watch on the hand-offs from
 * network to window thread, and drives the plug-in through one or two sockets. Requests carry
 * distinct protocol numbers, so the order of the 403 replies tells which lines were handled. The
 * API log is read after such a reply, when the entries for earlier lines have been written. The
 * last test also samples the heap at each hand-off while an endless line streams in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "HandOffWatch.h"
#include "HeapInUse.h"
#include "support/ApiText.h"
#include "support/Marker.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using e2e::Reply403;
using e2e::Request403;

// The watch needs the started plug-in's invoker window, so it is created after Start, and TearDown
// drops it while the plug-in still exists.
class Framing : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
        // The harness's own sends go to this window; if they counted, they could end a wait before
        // the client's bytes were handed over.
        m_watch = std::make_unique<e2e::HandOffWatch>(m_plugin.InvokerWindow());
    }
    void TearDown() override { m_watch.reset(); }

    // Sends bytes and waits until the plug-in's receive thread has handed them to the window thread, so
    // that the next write arrives as a block of its own.
    void SendAsOwnBlock(testsupport::TcpClient& client, const std::string& bytes) {
        // Taken before the send: a hand-off that came in between would otherwise be part of the
        // starting count, and the wait would run into its timeout.
        const std::size_t seen = m_watch->Count();
        ASSERT_TRUE(client.Send(bytes));
        // The count covers hand-offs from every connection, so this proves the block's arrival
        // only while no other traffic is pending.
        ASSERT_TRUE(m_watch->WaitForMoreThan(seen));
    }
    // A line handled without a reply is followed by a 403 request: its answer, sent by the same window
    // thread in order, shows that everything before it has been handled.
    void ExpectNextReply(testsupport::TcpClient& client, const std::string& expected) {
        const auto reply = client.ReadMessage();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, expected);
    }

    e2e::PluginHarness m_plugin;
    std::unique_ptr<e2e::HandOffWatch> m_watch;
};

TEST_F(Framing, RequestSplitAtEveryBytePositionIsHandledOnceWhenItsSeparatorArrives) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    // One length serves for every split because the protocol keeps four digits throughout.
    const std::size_t length = (Request403(8000) + "\r\n").size();
    // Both parts are never empty. The last split, length - 1, falls between "\r" and "\n", so the
    // first write ends in a lone "\r".
    for (std::size_t split = 1; split < length; ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        // Each position has a number of its own, so a reply given twice or not at all shows in the order.
        const int protocol = 8000 + static_cast<int>(split);
        const std::string request = Request403(protocol) + "\r\n";
        SendAsOwnBlock(client, request.substr(0, split));
        ASSERT_TRUE(client.Send(request.substr(split)));
        ExpectNextReply(client, Reply403(protocol));
    }
}

TEST_F(Framing, SeparatorArrivingFirstInTheNextWriteCompletesTheLine) {
    testsupport::TcpClient client(m_plugin.Port());
    SendAsOwnBlock(client, Request403(8050));
    EXPECT_TRUE(client.NothingArrivesWithin(std::chrono::milliseconds(0)));
    // This write ends the pending line and brings a whole second one, closed by a bare "\n"
    // instead of "\r\n".
    ASSERT_TRUE(client.Send("\r\n" + Request403(8051) + "\n"));
    ExpectNextReply(client, Reply403(8050));
    ExpectNextReply(client, Reply403(8051));
}

TEST_F(Framing, TwoRequestsInOneWriteAreAnsweredInOrder) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Send(Request403(8101) + "\n" + Request403(8102) + "\n"));
    ExpectNextReply(client, Reply403(8101));
    ExpectNextReply(client, Reply403(8102));
}

TEST_F(Framing, TwoClientsInterleavingHalvesGetTheirOwnRequestsAnswered) {
    testsupport::TcpClient first(m_plugin.Port());
    testsupport::TcpClient second(m_plugin.Port());
    const std::string a = Request403(8201) + "\r\n";
    const std::string b = Request403(8202) + "\r\n";
    // Each first part is still waiting when the other client's block arrives. The cuts differ, 12
    // and 20 bytes, so a buffer shared between connections would join pieces that form neither
    // request.
    SendAsOwnBlock(first, a.substr(0, 12));
    SendAsOwnBlock(second, b.substr(0, 20));
    SendAsOwnBlock(first, a.substr(12));
    SendAsOwnBlock(second, b.substr(20));
    ExpectNextReply(first, Reply403(8201));
    ExpectNextReply(second, Reply403(8202));
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(first));
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(second));
}

// Tests the minimum length from both sides: {"a":"1"} is 9 bytes and {"a":"12"} is 10, not
// counting the separator.
TEST_F(Framing, NineByteLineIsDroppedTenByteLineIsParsed) {
    testsupport::TcpClient client(m_plugin.Port());
    // Both are valid JSON without a protocol: parsed, either would be answered with 403 "0".
    ASSERT_TRUE(client.Send(std::string(R"({"a":"1"})") + "\n" + Request403(8301) + "\n"));
    ExpectNextReply(client, Reply403(8301));
    ASSERT_TRUE(client.Send(std::string(R"({"a":"12"})") + "\n" + Request403(8302) + "\n"));
    ExpectNextReply(client, Reply403(0));
    ExpectNextReply(client, Reply403(8302));
    // The short line leaves no parse error behind either; it is dropped silently.
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), "ParseRecvData"), 0u);
}

TEST_F(Framing, LineThatIsNotJsonIsLoggedNotAnsweredAndTheConnectionStaysUsable) {
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Send("this is not json at all\r\n" + Request403(8401) + "\r\n"));
    ExpectNextReply(client, Reply403(8401));
    const std::string log = m_plugin.ReadApiLog();
    // The text is 23 bytes long without its "\r\n". Because the pattern has the line end directly
    // after "Str=", a match also shows that no received text was logged.
    EXPECT_EQ(e2e::CountOf(log, "] CPluginModule::ParseRecvData Error :  bufLen=23 Str=\r\n"), 1u) << log;
    EXPECT_EQ(log.find("not json"), std::string::npos) << log;
    ASSERT_TRUE(client.Send(Request403(8402) + "\n"));
    ExpectNextReply(client, Reply403(8402));
}

// A line that a stray line break cut in two: each half is unparsable, and either may hold the secret
// without its key.
struct BrokenLineCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string head;  // up to the stray line break
    std::string tail;  // after it
    std::vector<std::string> secrets;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenLineCase.
void PrintTo(const BrokenLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Framing already derives from testing::Test, so the parameter comes in through WithParamInterface
// rather than TestWithParam, which would add a second Test base.
class UnparsableLineText : public Framing, public testing::WithParamInterface<BrokenLineCase> {};

TEST_P(UnparsableLineText, EachHalfIsLoggedWithItsLengthAndNothingAfterStr) {
    const BrokenLineCase& c = GetParam();
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Send(c.head + "\r\n" + c.tail + "\r\n" + Request403(8501) + "\r\n"));
    ExpectNextReply(client, Reply403(8501));
    const std::string log = m_plugin.ReadApiLog();
    const std::string head = "] CPluginModule::ParseRecvData Error :  bufLen=";
    // In PasswordCutInItsKey the head is 63 bytes and the tail 28, giving bufLen=63 and bufLen=28.
    // A new case needs halves of different lengths, or one pattern would match twice, and of at
    // least 10 bytes, or the half is dropped unlogged.
    EXPECT_EQ(e2e::CountOf(log, head + std::to_string(c.head.size()) + " Str=\r\n"), 1u) << log;
    EXPECT_EQ(e2e::CountOf(log, head + std::to_string(c.tail.size()) + " Str=\r\n"), 1u) << log;
    EXPECT_EQ(e2e::CountOf(log, "ParseRecvData"), 2u) << log;
    for (const std::string& secret : c.secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// Ends inside a key, so a tail starting with word" or wordMD5" completes it.
const std::string kUnlockHead = R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"1","Pass)";
const std::string kSwitchHead = R"({"Version":"1","Protocol":"1037","ReqParam":{"Cookie":"1","UserID":"9",)";

INSTANTIATE_TEST_SUITE_P(Lines, UnparsableLineText,
                         testing::Values(BrokenLineCase{"PasswordCutInItsKey",
                                                        kUnlockHead,
                                                        R"(word":"Wr0ng-PW-unique-77"}})",
                                                        {"Wr0ng-PW-unique-77"}},
                                         BrokenLineCase{"DigestCutInItsKey",
                                                        kUnlockHead,
                                                        R"(wordMD5":"5f4dcc3b5aa765d61d8327deb882cf99"}})",
                                                        {"5f4dcc3b5aa765d61d8327deb882cf99"}},
                                         BrokenLineCase{"SwitchUserDigestCutInItsKey",
                                                        kSwitchHead + R"("Pass)",
                                                        R"(wordMD5":"e10adc3949ba59abbe56e057f20f883e"}})",
                                                        {"e10adc3949ba59abbe56e057f20f883e"}},
                                         BrokenLineCase{"PasswordCutInItsValue",
                                                        kUnlockHead + R"(word":"Wr0ng-P)",
                                                        R"(W-unique-78"}})",
                                                        {"Wr0ng-P", "W-unique-78"}},
                                         BrokenLineCase{"NoSecretAtAll",
                                                        R"({"Version":"1","Protocol":"6006","ReqParam":{")",
                                                        R"(Cookie":"1234567"}})",
                                                        {"Cookie", "1234567"}}),
                         [](const auto& info) { return info.param.name; });

// Peak heap use while the plug-in takes in a line that never ends.
class PeakHeap {
public:
    // The baseline is read before the callback is installed, so growth is measured from the state
    // before the long line.
    explicit PeakHeap(e2e::HandOffWatch& watch) : m_watch(watch), m_base(e2e::HeapInUse()) {
        m_watch.SetOnHandOff([this] { Note(); });
    }
    // HandOffWatch runs the callback under the same lock this call takes, so a Note in progress
    // finishes first and none starts on a destroyed object.
    ~PeakHeap() { m_watch.SetOnHandOff({}); }
    // The peak may lie below the baseline, or be 0 without a hand-off; the unsigned subtraction
    // would then wrap.
    std::size_t Growth() const { return m_peak.load() > m_base ? m_peak.load() - m_base : 0; }

private:
    void Note() {
        const std::size_t now = e2e::HeapInUse();
        std::size_t peak = m_peak.load();
        // A failed exchange reloads peak. With now at 30 and a stored 25 that another thread
        // raises to 40, the retry sees 40 and stops, keeping the higher value.
        while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
        }
    }
    e2e::HandOffWatch& m_watch;
    const std::size_t m_base;
    std::atomic<std::size_t> m_peak{0};
};

TEST_F(Framing, LineWithoutSeparatorIsDiscardedPastTheCapAndTheConnectionKeepsWorking) {
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string discarded =
        "CPluginModule::ProcessRecvData Error : line longer than 16777216 bytes discarded";
    testsupport::TcpClient client(m_plugin.Port());
    ASSERT_TRUE(client.Connected());
    const std::string chunk(kMiB, 'x');
    // 20 MiB without a separator, 4 MiB past the cap of 16777216 bytes (16 MiB).
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(client.Send(chunk));
    // The "\n" ends the discarded line, so the request behind it starts a fresh one.
    ASSERT_TRUE(client.Send("\n" + Request403(8601) + "\n"));
    ExpectNextReply(client, Reply403(8601));
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), discarded), 1u);

    // A far longer line: the memory held for it stays near the cap instead of growing with the line.
    {
        PeakHeap peak(*m_watch);
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(client.Send(chunk));
        ASSERT_TRUE(client.Send("\n" + Request403(8602) + "\n"));
        ExpectNextReply(client, Reply403(8602));
        // Three times the cap leaves room for buffer growth and copies, yet is under half of the
        // 100 MiB sent. The chunk itself was allocated before the baseline and does not count.
        EXPECT_LT(peak.Growth(), 48 * kMiB);
    }
    // The log accumulates: one entry per overlong line, however many blocks it came in.
    EXPECT_EQ(e2e::CountOf(m_plugin.ReadApiLog(), discarded), 2u);
}

}  // namespace
