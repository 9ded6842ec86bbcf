// The quote service over TCP through the simulated host: every reply built from what the market holds at that
// moment (the market's clock is stepped by hand on the plug-in's window thread, so it moves only when a test
// says so).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QuoteTestKit.h"
#include "common/TimeText.h"
#include "common/Utf8.h"
#include "support/ApiText.h"

namespace {

using namespace e2e;

// Sends request lines as a TCP client and compares the reply text, mostly whole, with text put
// together from the simulated market's own records. Tests on the Connected fixture share one
// pattern: subscribe to a kind of data, copy the record from the market, ask, and compare, with
// Step called where an answer has to fall due. Tests that need other host options start their own
// plug-in through Started and talk to it with their own clients. Effects that show in no reply are
// checked through the recorder's call counts and the market's lists of subscriptions and pushes.
const std::string kAsk1001 = QuoteRequest(1001, R"("Market":"1","StockCode":"00700")");

// The comparison is on exact text, so the keys must stay in this alphabetical order. Close and
// CurPrice both come from q.price. The spread is a parameter because it is asked of the host for a
// price instead of being taken from the record.
std::string BasicPriceReply(const hostsim::QuoteRecord& q, int spread) {
    return QuoteReply(1001, "0", "",
                      R"({"Close":)" + N(q.price) + R"(,"CurPrice":)" + N(q.price) + R"(,"High":)" +
                          N(q.high) + R"(,"LastClose":)" + N(q.lastClose) + R"(,"LotSize":)" + N(q.lotSize) +
                          R"(,"Low":)" + N(q.low) + R"(,"Market":"1","Open":)" + N(q.open) +
                          R"(,"PriceSpread":)" + N(spread) + R"(,"StockCode":"00700","Time":)" + N(q.time) +
                          R"(,"Turnover":)" + N(q.turnover) + R"(,"Volume":)" + N(q.volume) + "}");
}

TEST_F(Connected, SubscribeThenBasicPriceMatchesTheMarket) {
    // A new connection holds no subscription, so the same line that succeeds below is first
    // refused with 407.
    EXPECT_EQ(Ask(kAsk1001), QuoteReply(1001, "407", "股票未订阅！"));
    Subscribe(1);
    const hostsim::QuoteRecord quote = *Host().Market().QuoteOf(Id());
    EXPECT_EQ(Ask(kAsk1001), BasicPriceReply(quote, Spread(Id(), quote.price)));
}

// Three copies of one request go out in a single write, so that they wait at the service together.
// Each gets its own full reply, but the host's call count may rise by one only, not by three.
TEST_F(Connected, RequestsWaitingTogetherAreAnsweredFromOneHostRead) {
    Subscribe(1);
    // Counted after the subscription, so that a read the subscription may cause is not charged to
    // the three requests.
    const std::size_t before = Calls("IHostQuoteData::GetBasicPrice");
    ASSERT_TRUE(m_client->Send(kAsk1001 + "\r\n" + kAsk1001 + "\r\n" + kAsk1001 + "\r\n"));
    const hostsim::QuoteRecord quote = *Host().Market().QuoteOf(Id());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_client->ReadMessage(), BasicPriceReply(quote, Spread(Id(), quote.price)));
    EXPECT_EQ(Calls("IHostQuoteData::GetBasicPrice"), before + 1);
}

// Builds the expected array from the first four levels of the book, matching the Num of 4 in the
// request.
TEST_F(Connected, GearsMatchTheBook) {
    Subscribe(2);
    const hostsim::GearBook gears = *Host().Market().GearsOf(Id());
    std::string items;
    for (int i = 0; i < 4; ++i) {
        const hostsim::GearLevel& g = gears[static_cast<std::size_t>(i)];
        // A level with neither a buy nor a sell price is left out of the reply, so GearArr can
        // hold fewer entries than Num asks for. The comma below therefore depends on items being
        // empty and not on i: if level 0 were skipped, level 1 would still start the list without
        // a comma.
        if (g.buyPrice == 0 && g.sellPrice == 0) continue;
        items += std::string(items.empty() ? "" : ",") + R"({"BuyOrder":)" + N(g.buyOrders) +
                 R"(,"BuyPrice":)" + N(g.buyPrice) + R"(,"BuyVol":)" + N(g.buyVolume) + R"(,"SellOrder":)" +
                 N(g.sellOrders) + R"(,"SellPrice":)" + N(g.sellPrice) + R"(,"SellVol":)" + N(g.sellVolume) +
                 "}";
    }
    EXPECT_EQ(
        Ask(QuoteRequest(1002, R"("Num":"4","Market":"1","StockCode":"00700")")),
        QuoteReply(1002, "0", "", R"({"GearArr":[)" + items + R"(],"Market":"1","StockCode":"00700"})"));
}

TEST_F(Connected, TicksAreTheNewestOfTheMarketOldestFirst) {
    Subscribe(4);
    const auto ticks = Host().Market().TicksOf(Id(), 0, 3);
    // Without a tick the comparison below would say nothing about content or order.
    ASSERT_FALSE(ticks.empty());
    std::string items;
    for (const hostsim::TickRecord& t : ticks) {
        if (!items.empty()) items += ',';
        items += TickItem(t, 1);
    }
    EXPECT_EQ(
        Ask(QuoteRequest(1012, R"("Market":"1","StockCode":"00700","Num":"3")")),
        QuoteReply(1012, "0", "",
                   R"({"Market":"1","NextSequence":"-1","StockCode":"00700","TickerArr":[)" + items + "]}"));
}

TEST_F(Connected, IntradayDataIsPulledBySubscribingAndThenServed) {
    Subscribe(5);  // the warm-up pull
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestRTData"), 1u);
    // The market answers only when its clock reaches the answer's time, so the clock is moved by
    // just that delay. The minutes are read after the step, since moving the clock may change
    // them.
    Step(Host().Market().Options().answerMs);  // the pull's answer
    const auto minutes = Host().Market().MinutesOf(Id());
    const auto reply = Ask(QuoteRequest(1010, R"("Market":"1","StockCode":"00700")"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find(R"("Num":)" + N(static_cast<long long>(minutes.size()))), std::string::npos)
        << *reply;
    // One match for each minute: no minute held by the market may be listed with another status.
    EXPECT_EQ(e2e::CountOf(*reply, R"("DataStatus":"1")"), minutes.size());
}

TEST_F(Connected, KLinesOfADataNotYetReadyAreAnsweredWhenThePullIsAnswered) {
    Subscribe(6);
    // Sent without waiting for the reply. Ask would block here, because the pull behind the reply
    // is answered only by the Step that follows.
    ASSERT_TRUE(m_client->Send(
        QuoteRequest(1011, R"("RehabType":"1","KLType":"2","Market":"1","Num":"5","StockCode":"00700")") +
        "\r\n"));
    Step(Host().Market().Options().answerMs);
    const auto reply = m_client->ReadMessage();
    ASSERT_TRUE(reply.has_value());
    // The 2 and 1 are the request's KLType and RehabType. At least five bars must exist, or a
    // correct reply could not fill the Num of 5.
    const auto bars = Host().Market().BarsOf(Id(), 2, 1);
    ASSERT_GE(bars.size(), 5u);
    EXPECT_EQ(e2e::CountOf(*reply, R"("DataStatus":"1")"), 5u);
    EXPECT_NE(reply->find(R"("Close":)" + N(bars.back().close)), std::string::npos) << *reply;
    EXPECT_NE(reply->find(R"("KLType":"2","Market":"1","RehabType":"1","StockCode":"00700"})"),
              std::string::npos);
}

struct ErrorCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: no reply
};

// Each case runs on a fresh connection without subscriptions, which also fixes the order of the
// checks: a zero Num, a bad KLType or an unknown stock gives 404 or 402, not the 407 of a missing
// subscription. Kind 3 is the one row that succeeds, so it shows that the kind is accepted. A tick
// request without Num is refused with a filled-in RetData of zero and empty values, unlike the
// other refusals.
const ErrorCase kErrorCases[] = {
    {"UnknownStock", QuoteRequest(1001, R"("Market":"1","StockCode":"99999")"),
     QuoteReply(1001, "402", "找不到股票！")},
    {"NotSubscribedGears", QuoteRequest(1002, R"("Num":"5","Market":"1","StockCode":"00700")"),
     QuoteReply(1002, "407", "股票未订阅！")},
    {"KLineNumZero",
     QuoteRequest(1011, R"("RehabType":"0","KLType":"2","Market":"1","Num":"0","StockCode":"00700")"),
     QuoteReply(1011, "404", "参数错误！")},
    {"KLineTypeFive",
     QuoteRequest(1011, R"("RehabType":"0","KLType":"5","Market":"1","Num":"5","StockCode":"00700")"),
     QuoteReply(1011, "404", "参数错误！")},
    {"SubscriptionKindFifteen", Sub(1005, 15), QuoteReply(1005, "404", "参数错误！")},
    {"SubscriptionKindThree", Sub(1005, 3), SubReply(1005, 3)},
    {"PushTypeFifteen", QuoteRequest(1008, R"("StockPushType":"15","Market":"1","StockCode":"00700")"),
     QuoteReply(1008, "404", "股票推送类型错误！")},
    {"TicksWithoutNum", QuoteRequest(1012, R"("Market":"1","StockCode":"00700")"),
     QuoteReply(1012, "404", "参数错误！",
                R"({"Market":"0","NextSequence":"0","StockCode":"","TickerArr":null})")},
    {"Unserved1003", QuoteRequest(1003, ""), QuoteReply(1003, "404", "协议号错误！")},
    {"PushNumber1030", QuoteRequest(1030, ""), QuoteReply(1030, "404", "协议号错误！")},
    {"Unserved1999", QuoteRequest(1999, ""), QuoteReply(1999, "404", "协议号错误！")},
};

// Connected is a plain fixture without a parameter, so the parameter interface is added here.
// SetUp still runs for each case and gives it a plug-in and a client of its own.
class Errors : public Connected, public testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, Reply) {
    EXPECT_EQ(Ask(GetParam().request), GetParam().reply);
}

// The names become part of the test names, so googletest needs them to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, Errors, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Connected, SubscriptionsListedUnsubscribedAndDroppedWithTheConnection) {
    TcpClient other(m_plugin->Port());
    Subscribe(1);
    Subscribe(12);
    ASSERT_EQ(Ask(other, Sub(1005, 2, "QLTX", 2)), SubReply(1005, 2, "QLTX", 2));
    const std::string own = R"({"SubInfoArr":[{"Market":"1","StockCode":"00700","StockSubType":"1"},)"
                            R"({"Market":"1","StockCode":"00700","StockSubType":"12"}]})";
    // Without parameters, 1007 lists only the asking connection's subscriptions: kinds 1 and 12,
    // but not the QLTX one of the other client. QueryAllSocket brings that one in.
    EXPECT_EQ(Ask(QuoteRequest(1007, "")), QuoteReply(1007, "0", "", own));
    const auto all = Ask(QuoteRequest(1007, R"("QueryAllSocket":"1")"));
    ASSERT_TRUE(all.has_value());
    EXPECT_NE(all->find(R"({"Market":"2","StockCode":"QLTX","StockSubType":"2"})"), std::string::npos);
    EXPECT_EQ(Ask(Sub(1006, 12)), SubReply(1006, 12));
    // Three subscriptions were made over two connections and one was dropped, which leaves kind 1
    // here and QLTX on the other client. Closing that client must bring the count from 2 to 1.
    EXPECT_EQ(Host().Market().SubscriptionsOf(0).size(), 2u);
    other.Close();
    // The recorder can show the call while its handler is still running, so the count of
    // subscriptions is read only after an empty job has passed through the same window thread.
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::NotifySocketClosed", 1, std::chrono::seconds(5)));
    m_plugin->RunOnWindowThread([] {});  // the close notice has been handled to its end
    EXPECT_EQ(Host().Market().SubscriptionsOf(0).size(), 1u);
}

TEST_F(Connected, PushRegistrationAndItsDropReachTheHost) {
    const std::string ok =
        QuoteReply(1008, "0", "", R"({"Market":"1","StockCode":"00700","StockPushType":"2"})");
    EXPECT_EQ(Ask(QuoteRequest(1008, R"("StockPushType":"2","Market":"1","StockCode":"00700")")), ok);
    EXPECT_EQ(Host().Market().PushesOf(0).size(), 1u);
    // Dropping a push is the same request with UnPush set, and its reply has the same text as the
    // registration. Only the host's list of pushes tells the two apart.
    EXPECT_EQ(Ask(QuoteRequest(1008, R"("StockPushType":"2","Market":"1","UnPush":"1","StockCode":"00700")")),
              ok);
    EXPECT_TRUE(Host().Market().PushesOf(0).empty());
}

// With a limit of 1, the first subscription takes the only place and the second gets 406. The
// clock is never stepped, so none of the 60000 ms a subscription must be held has passed when the
// drop is asked for, and it gets 408.
TEST(QuoteServiceLimits, LimitAndEarlyDropAreRefused) {
    hostsim::SimHostOptions options = ManualMarket();
    options.subscriptionLimit = 1;
    options.unsubscribeWaitMs = 60000;
    const auto started = Started(options);
    ASSERT_NE(started, nullptr);
    e2e::PluginHarness& plugin = *started;
    TcpClient client(plugin.Port());
    ASSERT_TRUE(client.Send(Sub(1005, 1) + "\r\n"));
    EXPECT_EQ(client.ReadMessage(), SubReply(1005, 1));
    ASSERT_TRUE(client.Send(Sub(1005, 2) + "\r\n"));
    EXPECT_EQ(client.ReadMessage(), QuoteReply(1005, "406", "已达到订阅上限！"));
    ASSERT_TRUE(client.Send(Sub(1006, 1) + "\r\n"));
    EXPECT_EQ(client.ReadMessage(), QuoteReply(1006, "408", "股票不满足反订阅时间要求！"));
}

TEST(QuoteServiceHeartBeat, ReachesEveryOpenConnectionAndNoClosedOne) {
    hostsim::SimHostOptions options = ManualMarket();
    options.heartbeatMs = 1000;
    const auto started = Started(options);
    ASSERT_NE(started, nullptr);
    e2e::PluginHarness& plugin = *started;
    TcpClient first(plugin.Port()), second(plugin.Port());
    // Reading each reply proves that the service knows both connections, and leaves nothing queued
    // that could be taken for the heartbeat later.
    for (TcpClient* client : {&first, &second}) {
        ASSERT_TRUE(client->Send(Sub(1005, 1) + "\r\n"));
        ASSERT_TRUE(client->ReadMessage().has_value());
    }
    second.Close();
    // The clock may move only after the host has heard of the close; otherwise the beat could fall
    // due while the second connection still counts as open.
    ASSERT_TRUE(plugin.Host().Recorder().WaitForCount("IHostQuoteRequest::NotifySocketClosed", 1,
                                                      std::chrono::seconds(5)));
    plugin.RunOnWindowThread([&] { plugin.Host().ManualClock()->Advance(1000); });
    const auto beat = first.ReadMessage();
    ASSERT_TRUE(beat.has_value());
    // rfind with position 0 matches only at the start, so this is a prefix test. The time stamp's
    // value is left open.
    EXPECT_EQ(beat->rfind(R"({"ErrCode":"0","ErrDesc":"","Protocol":"1036","RetData":{"TimeStamp":")", 0), 0u)
        << *beat;
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(first));
}

// Every field of the requests as a wrong JSON type, missing, empty, huge or negative: a clear answer where
// there is one, silence where there is none, and the process still answering afterwards.
TEST_F(Connected, BadInputNeverStopsTheService) {
    const char* fields[] = {"Market",    "StockCode",     "Num",    "StockSubType",   "KLType",
                            "RehabType", "StockPushType", "UnPush", "QueryAllSocket", "Sequence"};
    const char* values[] = {"1",
                            "[]",
                            "{}",
                            "null",
                            "true",
                            R"("")",
                            R"("-1")",
                            R"("99999999999999999999")",
                            R"("2147483648")",
                            R"("abc")"};
    std::string batch;
    int lines = 0;
    // Nine protocols, ten fields and ten values make 900 lines, sent as one batch.
    for (int protocol : {1001, 1002, 1005, 1006, 1007, 1008, 1010, 1011, 1012}) {
        for (const char* field : fields) {
            for (const char* value : values) {
                // The tested field is appended to a well-formed set of parameters. A field of that
                // set, such as Market, therefore stands in the line twice with the tested value
                // last, while UnPush, QueryAllSocket and Sequence appear once.
                batch +=
                    QuoteRequest(protocol, R"("Market":"1","StockCode":"00700","Num":"5","StockSubType":"1",)"
                                           R"("KLType":"2","RehabType":"0","StockPushType":"1",")" +
                                               std::string(field) + "\":" + value) +
                    "\r\n";
                ++lines;
            }
        }
    }
    ASSERT_TRUE(m_client->Send(batch));
    // Replies come until the service has answered what it answers; then the line goes quiet.
    int replies = 0;
    while (m_client->ReadMessage(std::chrono::seconds(1)).has_value()) ++replies;
    EXPECT_GT(replies, 0);
    EXPECT_LE(replies, lines);
    // The answer must be the very next message, so this also shows that no late reply to the batch
    // was still on its way.
    EXPECT_EQ(Ask(Sub(1005, 1)), SubReply(1005, 1));
}

// This host runs on its own clock, so the test really waits about ten seconds.
TEST(QuoteServiceSilentHost, UnansweredPullIs502AfterTenSeconds) {
    const auto started = Started(SilentQuoteHost());
    ASSERT_NE(started, nullptr);
    e2e::PluginHarness& plugin = *started;
    TcpClient client(plugin.Port());
    ASSERT_TRUE(client.Send(Sub(1005, 5) + "\r\n"));
    ASSERT_EQ(client.ReadMessage(), SubReply(1005, 5));
    // Taken before the send, so the measured wait cannot come out shorter than the service's own.
    // The lower bound also shows that the ten seconds run from the request and not from the
    // earlier subscription.
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Send(QuoteRequest(1010, R"("Market":"1","StockCode":"00700")") + "\r\n"));
    // The read waits longer than the time-out, so a late answer fails on the upper bound below
    // instead of being missed.
    EXPECT_EQ(client.ReadMessage(std::chrono::seconds(15)), QuoteReply(1010, "502", "请求超时！"));
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(10000));
    EXPECT_LE(waited, std::chrono::milliseconds(11500));
}

// Two intraday subscriptions in two markets are pulled again when the state changes, but one at a
// time: the count goes from 2 to 3, stays there while that pull is unanswered, and reaches 4 after
// the answer.
TEST(QuoteServiceMarketState, AStateChangePullsTheMarketsIntradaySubscriptionsAgain) {
    hostsim::SimHostOptions options = ManualMarket();
    options.marketStateMs = 60000;
    const auto started = Started(options);
    ASSERT_NE(started, nullptr);
    e2e::PluginHarness& plugin = *started;
    TcpClient client(plugin.Port());
    ASSERT_TRUE(client.Send(Sub(1005, 5) + "\r\n" + Sub(1005, 5, "QLTX", 2) + "\r\n"));
    ASSERT_TRUE(client.ReadMessage().has_value());
    ASSERT_TRUE(client.ReadMessage().has_value());
    hostsim::SimHost& host = plugin.Host();
    ASSERT_EQ(host.Recorder().Count("IHostQuoteRequest::RequestRTData"), 2u);  // the warm-up pulls
    plugin.RunOnWindowThread([&] { host.ManualClock()->Advance(60000); });     // every market changes state
    ASSERT_TRUE(host.Recorder().WaitForCount("IHostQuoteRequest::RequestRTData", 3, std::chrono::seconds(3)));
    // This wait is meant to run out. It lasts 1.5 s of real time while the market's clock stands
    // still, so the pending answer cannot arrive and release the next pull.
    EXPECT_FALSE(
        host.Recorder().WaitForCount("IHostQuoteRequest::RequestRTData", 4, std::chrono::milliseconds(1500)))
        << "a second pull while the first is unanswered";
    plugin.RunOnWindowThread([&] { host.ManualClock()->Advance(host.Market().Options().answerMs); });
    EXPECT_TRUE(host.Recorder().WaitForCount("IHostQuoteRequest::RequestRTData", 4, std::chrono::seconds(3)));
}

}  // namespace
