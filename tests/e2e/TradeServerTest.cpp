// The trade servers: what every trade request goes through before its handler's own steps, the numbers no
// handler serves, a host without trading, and shutdown with requests still waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TradeTestKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;

class TradeServer : public e2e::TradeRig {};

// Takes the first number of each recorded report call, in the order of the calls; at(0) throws if
// a call was recorded without numbers.
std::vector<long long> ReportedProtocols(e2e::PluginHarness& plugin) {
    std::vector<long long> reported;
    for (const hostsim::RecordedCall& call : plugin.Host().Recorder().CallsOf("IHostReport::ReportRequest"))
        reported.push_back(call.numbers.at(0));
    return reported;
}

TEST_F(TradeServer, NumbersNoHandlerServesGet404AndAreReportedFirst) {
    // Numbers just past the served ones and further out: 6013 follows the last query 6012, and
    // 7006 is unserved although 6006 is the unlock. 6200 and 7200 are used for pushes but are no
    // requests.
    const std::vector<int> unserved = {6013, 6099, 6200, 6999, 7006, 7013, 7200, 7999};
    std::string expected;
    for (int protocol : unserved) {
        ASSERT_TRUE(Send(TradeRequest(protocol, {{"Cookie", "5"}})));
        expected += e2e::Reply404Unknown(protocol);
    }
    // The replies are compared as one string, so a missing, extra or reordered reply fails. The
    // report list is compared whole in the same way.
    EXPECT_EQ(ReadUntilProbe(), expected);
    EXPECT_EQ(ReportedProtocols(m_plugin), std::vector<long long>(unserved.begin(), unserved.end()));
}

struct SilentCase {
    std::string name;
    std::string line;
};

// Inherits the rig, so every case gets its own plug-in and a connection that starts locked.
class TradeSilence : public TradeServer, public testing::WithParamInterface<SilentCase> {};

// Neither an unlocked nor a locked connection hears anything, and the host is asked nothing.
TEST_P(TradeSilence, RequestWithoutCookieOrVersionGetsNoReplyAndReachesNoHost) {
    ASSERT_TRUE(Send(GetParam().line + "\r\n"));
    EXPECT_EQ(ReadUntilProbe(), "");
    Unlock();
    ASSERT_TRUE(Send(GetParam().line + "\r\n"));
    EXPECT_EQ(ReadUntilProbe(), "");
    // Unlock() above makes UnlockTrade calls of its own, so that operation is allowed; any other
    // one means a silent request got through.
    for (const e2e::FakeTradeCall& call : m_book.Calls()) {
        EXPECT_EQ(call.operation, "UnlockTrade");
    }
}

// Builds five faulty lines for each of nine protocols, 45 cases in all, with names such as
// PlaceHKCookieZero.
std::vector<SilentCase> SilentCases() {
    std::vector<SilentCase> cases;
    const std::pair<const char*, int> protocols[] = {
        {"PlaceHK", 6003}, {"StatusHK", 6004}, {"ChangeHK", 6005}, {"Unlock", 6006}, {"SubHK", 6100},
        {"PlaceUS", 7003}, {"StatusUS", 7004}, {"ChangeUS", 7005}, {"SubUS", 7100}};
    for (const auto& [name, protocol] : protocols) {
        const std::string number = std::to_string(protocol);
        // One body holds members for all the protocols and leaves out Cookie, so each case below
        // adds or drops just the part it is about.
        const std::string body =
            R"("EnvType":"0","OrderID":"7","LocalID":"0","Price":"1000","Qty":"100","StockCode":"00700",)"
            R"("SetOrderStatus":"0","Password":"x","SubOrder":"1","SubDeal":"1","FirstPush":"1")";
        cases.push_back(
            {std::string(name) + "CookieZero", e2e::QuoteRequest(protocol, R"("Cookie":"0",)" + body)});
        cases.push_back({std::string(name) + "CookieMissing", e2e::QuoteRequest(protocol, body)});
        // The Cookie here is the bare number 5 rather than the string "5", and counts as no
        // cookie.
        cases.push_back(
            {std::string(name) + "CookieAsNumber", e2e::QuoteRequest(protocol, R"("Cookie":5,)" + body)});
        cases.push_back({std::string(name) + "NoVersion",
                         R"({"Protocol":")" + number + R"(","ReqParam":{"Cookie":"5",)" + body + "}}"});
        cases.push_back(
            {std::string(name) + "NoReqParam", R"({"Version":"1","Protocol":")" + number + R"("})"});
    }
    return cases;
}

// Test names come from the cases; gtest needs them unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Requests, TradeSilence, testing::ValuesIn(SilentCases()),
                         [](const auto& info) { return info.param.name; });

TEST(TradeServerWithoutHKTrading, HKRequestsAreIgnoredWhileUSOnesAreServed) {
    hostsim::SimHostOptions options;
    options.withheld = {hostsim::HostService::TradeHK};
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    testsupport::TcpClient client(plugin.Port());
    // With the HK service present 6013 would get a 404, as the test of unserved numbers shows.
    // Here it and the unlock must stay silent, so the first message read has to be the answer to
    // 7006.
    client.Send(TradeRequest(6013, {{"Cookie", "5"}}));
    client.Send(TradeRequest(6006, {{"Cookie", "5"}, {"Password", "x"}}));
    client.Send(TradeRequest(7006, {{"Cookie", "5"}}));
    EXPECT_EQ(client.ReadMessage(), e2e::Reply404Unknown(7006));
    // The ignored HK requests are not reported to the host either.
    EXPECT_EQ(ReportedProtocols(plugin), std::vector<long long>{7006});
}

// UnInit frees what waits without a word; the host's late answer then finds nothing and asks nothing.
TEST_F(TradeServer, AnswersAfterUnInitAreIgnored) {
    // No unlock comes first: a simulated order (EnvType 1) reaches the host from a locked
    // connection.
    ASSERT_TRUE(Send(TradeRequest(6003, e2e::PlaceFields(1, 3, "00700", 350000, 100))));
    // The late answer must carry the cookie the host was given, not the client's 3. Zero means
    // that no call arrived.
    const int cookie = m_book.WaitForCookie("PlaceOrder");
    ASSERT_NE(cookie, 0);
    m_plugin.RunOnWindowThread([&] { m_plugin.Module()->UnInit(); });
    // Counted after UnInit, so calls made during the shutdown itself do not disturb the
    // comparison.
    const std::size_t callsBefore = m_book.Calls().size();
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnPlaceOrder(1, cookie, 0, 77, 0); });
    EXPECT_EQ(m_book.Calls().size(), callsBefore);
    EXPECT_TRUE(Client().WaitForClose());
}

}  // namespace
