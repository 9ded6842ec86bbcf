/*
 * Sends subscription requests over TCP to a test quote server and checks the reply text, the calls
 * its host recorded, or both. Protocols 1005 and 1006 subscribe and unsubscribe a stock, 1007
 * lists subscriptions, and 1008 registers or drops a push. The fixture owns the server and one
 * client; host state is read and changed through QuoteWorld, mostly inside OnWindowThread. A test
 * sets the host's answer before it sends, and reads the reply before it looks at the recorded
 * calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

constexpr INT64 kTencent = 1001;

// The kind is pasted between quotes, so it goes out as a JSON string; a numeric kind needs a
// hand-written QuoteRequest. No line break is added, so tests that call Send directly append
// "\r\n" themselves.
std::string AskSub(int protocol, std::string_view kind, std::string_view code = "00700") {
    return QuoteRequest(protocol, R"("StockSubType":")" + std::string(kind) +
                                      R"(","Market":"1","StockCode":")" + std::string(code) + "\"");
}

// Stock 00700 on market 1 is fixed here, so this matches only requests that keep AskSub's default
// code.
std::string SubReply(int protocol, std::string_view kind) {
    return QuoteReply(protocol, "0", "",
                      R"({"Market":"1","StockCode":"00700","StockSubType":")" + std::string(kind) + "\"}");
}

class Subscriptions : public testing::Test {
protected:
    // Returns a copy taken on the window thread, so the assertions can run on the test thread
    // without touching the host's own vector.
    std::vector<SubscribeCall> SubscribeCalls() {
        std::vector<SubscribeCall> calls;
        m_world.OnWindowThread([&] { calls = m_world.host.subscribeCalls; });
        return calls;
    }
    // Must run before the request is sent, because the host hands out whatever result is set when
    // the call arrives.
    void HostAnswers(int result) {
        m_world.OnWindowThread([&] { m_world.host.subscribeResult = result; });
    }
    // Declared before m_client because the client's initializer needs the port. Destruction runs
    // in reverse, so the client goes away while the server still exists.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

struct SubscribeCase {
    const char* name;
    const char* kind;
    // Subscribe calls expected at the host; 0 means the request succeeds without asking it.
    int hostCalls;
    std::vector<std::pair<std::string, int>> pulls;  // what, KLType
};

class SubscribeKinds : public Subscriptions, public testing::WithParamInterface<SubscribeCase> {};

TEST_P(SubscribeKinds, SucceedsWithTheWarmUpPullOfItsKind) {
    EXPECT_EQ(Ask(m_client, AskSub(1005, GetParam().kind)), SubReply(1005, GetParam().kind));
    EXPECT_EQ(SubscribeCalls().size(), static_cast<std::size_t>(GetParam().hostCalls));
    std::vector<std::pair<std::string, int>> pulls;
    // Reduced to comparable pairs, so the check below covers the number and order of the pulls as
    // well as their content.
    for (const PullCall& pull : m_world.Pulls()) pulls.emplace_back(pull.what, pull.klType);
    EXPECT_EQ(pulls, GetParam().pulls);
}

// The K-line type does not follow the order of the kinds: kind 12 pulls type 3 while kind 6 pulls
// type 2. Kind 3 gets the normal success reply although the host sees no call.
INSTANTIATE_TEST_SUITE_P(Kinds, SubscribeKinds,
                         testing::Values(SubscribeCase{"BasicPriceMakesNoPull", "1", 1, {}},
                                         SubscribeCase{"IntradayPullsIntraday", "5", 1, {{"RT", 0}}},
                                         SubscribeCase{"KindTwelvePullsKLineTypeThree", "12", 1, {{"KL", 3}}},
                                         SubscribeCase{"KindSixPullsKLineTypeTwo", "6", 1, {{"KL", 2}}},
                                         SubscribeCase{"KindThreeSucceedsWithoutTheHost", "3", 0, {}},
                                         SubscribeCase{"BrokerQueue", "14", 1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResultCase {
    const char* name;
    int protocol;
    int hostResult;
    std::string reply;
};

class HostResults : public Subscriptions, public testing::WithParamInterface<ResultCase> {};

// Kind 1 has no warm-up pull, so the empty pull list holds for the successful unsubscribe as well
// as for the refusals.
TEST_P(HostResults, Answer) {
    HostAnswers(GetParam().hostResult);
    EXPECT_EQ(Ask(m_client, AskSub(GetParam().protocol, "1")), GetParam().reply);
    EXPECT_TRUE(m_world.Pulls().empty());
}

// The same host result can mean different things per protocol: 6 becomes 400 with the number in
// the text for 1005, but 408 with its own text for 1006.
INSTANTIATE_TEST_SUITE_P(
    Results, HostResults,
    testing::Values(
        ResultCase{"LimitReached", 1005, 2, QuoteReply(1005, "406", "已达到订阅上限！")},
        ResultCase{"SubscribeRefusedOtherwise", 1005, 7, QuoteReply(1005, "405", "请求查询频率限制导致失败")},
        ResultCase{"SubscribeResultSixIsAFailureToo", 1005, 6, QuoteReply(1005, "400", "请求未知错误:6")},
        ResultCase{"UnsubscribeDone", 1006, 0, SubReply(1006, "1")},
        ResultCase{"UnsubscribeTooEarly", 1006, 6, QuoteReply(1006, "408", "股票不满足反订阅时间要求！")},
        ResultCase{"UnsubscribeRefusedOtherwise", 1006, 8,
                   QuoteReply(1006, "503", "请求网络异常，发送失败")}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRequest {
    const char* name;
    std::string request;
    std::string reply;
};

// Kinds 0 and 15 lie just outside 1 and 14, which are accepted above. The stock is checked before
// the kind, so code 99999 with kind 15 gives 402, not 404. In the last case the numeric kind comes
// first and the fields after it are not read, so even 00700 is not found.
const BadRequest kBadRequests[] = {
    {"KindZero", AskSub(1005, "0"), QuoteReply(1005, "404", "参数错误！")},
    {"KindFifteen", AskSub(1006, "15"), QuoteReply(1006, "404", "参数错误！")},
    {"UnknownStockBeforeTheKind", AskSub(1005, "15", "99999"), QuoteReply(1005, "402", "找不到股票！")},
    {"NumericKindReadsNothingElse",
     QuoteRequest(1005, R"("StockSubType":1,"Market":"1","StockCode":"00700")"),
     QuoteReply(1005, "402", "找不到股票！")},
};

class SubscriptionChecks : public Subscriptions, public testing::WithParamInterface<BadRequest> {};

TEST_P(SubscriptionChecks, AnsweredWithoutTheHost) {
    EXPECT_EQ(Ask(m_client, GetParam().request), GetParam().reply);
    EXPECT_TRUE(SubscribeCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SubscriptionChecks, testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Subscriptions, RequestsOfOneConnectionWaitingTogetherMakeOneHostCall) {
    // Both requests travel in one Send so that they can wait together; using Ask twice would hold
    // the second back until the first was answered. Each still gets its own reply.
    ASSERT_TRUE(m_client.Send(AskSub(1005, "2") + "\r\n" + AskSub(1005, "2") + "\r\n"));
    EXPECT_EQ(m_client.ReadMessage(), SubReply(1005, "2"));
    EXPECT_EQ(m_client.ReadMessage(), SubReply(1005, "2"));
    EXPECT_EQ(SubscribeCalls().size(), 1u);
}

TEST_F(Subscriptions, EveryConnectionsSubscriptionReachesTheHost) {
    testsupport::TcpClient other(m_world.Port());
    // Same stock and kind as the other connection, yet the host is told twice, once per socket:
    // merging does not reach across connections.
    EXPECT_EQ(Ask(m_client, AskSub(1005, "2")), SubReply(1005, "2"));
    EXPECT_EQ(Ask(other, AskSub(1005, "2")), SubReply(1005, "2"));
    const auto calls = SubscribeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].socket, calls[1].socket);
    EXPECT_EQ(calls[0].code, L"00700");
    EXPECT_TRUE(calls[0].subscribe);
}

TEST_F(Subscriptions, UnsubscribeTellsTheHostToDrop) {
    EXPECT_EQ(Ask(m_client, AskSub(1006, "9")), SubReply(1006, "9"));
    const auto calls = SubscribeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].subscribe);
    EXPECT_EQ(calls[0].stockSubType, 9);
    EXPECT_TRUE(m_world.Pulls().empty());
}

// Gives the host a list with one entry for this client and two for another socket. The client
// cannot know the server's socket number for its connection, so SetUp subscribes once and takes
// the number from the call the host recorded.
class SubscriptionList : public Subscriptions {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            m_world.host.stocks.push_back({4004, 1, L"08888"});
            // The stock has code 08888, but the host will not describe it, so the list shows an
            // empty code instead.
            m_world.host.undescribed.insert(4004);
        });
        ASSERT_TRUE(m_client.Send(AskSub(1005, "1") + "\r\n"));
        ASSERT_TRUE(m_client.ReadMessage().has_value());
        // Guards the subscribeCalls[0] access below, which needs at least one recorded call.
        ASSERT_TRUE(m_world.WaitUntil([&] { return !m_world.host.subscribeCalls.empty(); }));
        m_world.OnWindowThread([&] {
            const int mine = static_cast<int>(m_world.host.subscribeCalls[0].socket);
            // Each entry holds stock ID, kind and socket. Adding 100 only has to give a number
            // different from this client's socket.
            m_world.host.subscribedList = {
                {kTencent, 1, mine}, {2002, 12, mine + 100}, {4004, 5, mine + 100}};
        });
    }
};

// Without QueryAllSocket, the entries under mine + 100 are left out.
TEST_F(SubscriptionList, OwnConnectionOnly) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1007, "")),
              QuoteReply(1007, "0", "",
                         R"({"SubInfoArr":[{"Market":"1","StockCode":"00700","StockSubType":"1"}]})"));
}

// Stock 4004 keeps its place in the list although it cannot be described: it appears with market
// 1, an empty code and its kind 5.
TEST_F(SubscriptionList, EveryConnectionWithUndescribedStocksAsMarketOne) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1007, R"("QueryAllSocket":"1")")),
              QuoteReply(1007, "0", "",
                         R"({"SubInfoArr":[{"Market":"1","StockCode":"00700","StockSubType":"1"},)"
                         R"({"Market":"2","StockCode":"AAPL","StockSubType":"12"},)"
                         R"({"Market":"1","StockCode":"","StockSubType":"5"}]})"));
}

// Only the string "1" widens the query. The second request sends the number 1, which counts as not
// set, so its list must lack AAPL; this also shows that the first request's flag does not carry
// over.
TEST_F(SubscriptionList, PipelinedRequestsEachGetTheirOwnList) {
    ASSERT_TRUE(m_client.Send(QuoteRequest(1007, R"("QueryAllSocket":"1")") + "\r\n" +
                              QuoteRequest(1007, R"("QueryAllSocket":1)") + "\r\n"));
    const auto all = m_client.ReadMessage();
    const auto own = m_client.ReadMessage();
    ASSERT_TRUE(all.has_value() && own.has_value());
    EXPECT_NE(all->find("AAPL"), std::string::npos);
    EXPECT_EQ(own->find("AAPL"), std::string::npos);
}

// With no subscriptions the array is written as null, not as [].
TEST_F(Subscriptions, EmptyListIsNull) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1007, "")), QuoteReply(1007, "0", "", R"({"SubInfoArr":null})"));
}

// The extra text lands between Market and StockCode, so it must end with its own comma, as in
// "UnPush":"1",.
std::string AskPush(std::string_view type, std::string_view extra = "", std::string_view code = "00700") {
    return QuoteRequest(1008, R"("StockPushType":")" + std::string(type) + R"(","Market":"1",)" +
                                  std::string(extra) + R"("StockCode":")" + std::string(code) + "\"");
}

// Registering and dropping give the same reply, so only the host's record tells them apart. The
// third request sends UnPush as a number, which is read as not set and therefore registers again:
// the drop flags are false, true, false.
TEST_F(Subscriptions, PushRegistrationAndItsDrop) {
    const std::string ok =
        QuoteReply(1008, "0", "", R"({"Market":"1","StockCode":"00700","StockPushType":"3"})");
    EXPECT_EQ(Ask(m_client, AskPush("3")), ok);
    EXPECT_EQ(Ask(m_client, AskPush("3", R"("UnPush":"1",)")), ok);
    EXPECT_EQ(Ask(m_client, AskPush("3", R"("UnPush":1,)")), ok);
    m_world.OnWindowThread([&] {
        const auto& registrations = m_world.host.pushRegistrations;
        ASSERT_EQ(registrations.size(), 3u);
        EXPECT_EQ(std::get<1>(registrations[0]), kTencent);
        EXPECT_EQ(std::get<2>(registrations[0]), 3);
        EXPECT_FALSE(std::get<3>(registrations[0]));
        EXPECT_TRUE(std::get<3>(registrations[1]));
        EXPECT_FALSE(std::get<3>(registrations[2]));
    });
}

// As with subscriptions, the stock is checked before the type: 15 alone gives 404, but 15 with
// code 99999 gives 402. An empty ReqParam draws no reply, and none of these requests may reach the
// host.
TEST_F(Subscriptions, PushRegistrationErrors) {
    EXPECT_EQ(Ask(m_client, AskPush("15")), QuoteReply(1008, "404", "股票推送类型错误！"));
    EXPECT_EQ(Ask(m_client, AskPush("0")), QuoteReply(1008, "404", "股票推送类型错误！"));
    EXPECT_EQ(Ask(m_client, AskPush("15", "", "99999")), QuoteReply(1008, "402", "找不到股票！"));
    ASSERT_TRUE(m_client.Send(R"({"Version":1,"Protocol":"1008","ReqParam":{}})"
                              "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    m_world.OnWindowThread([&] { EXPECT_TRUE(m_world.host.pushRegistrations.empty()); });
}

}  // namespace
}  // namespace quotetest
