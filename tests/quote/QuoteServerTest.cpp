/*
 * Sends request lines to the plugin over TCP and checks the replies on the socket and the calls
 * the fake host recorded. The fixture starts a world with the plugin in it and connects one
 * client. Host state is touched on the window thread, through OnWindowThread or the helpers built
 * on it. RePull adds subscriptions, reports a market change and answers the recorded pulls in the
 * host's place, which decides when the next pull may come.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "QuoteWorld.h"
#include "selvane/quote/QuoteProtocols.h"
#include "support/RowProbe.h"

namespace quotetest {
namespace {

class QuoteServer : public testing::Test {
protected:
    std::size_t SwitchCalls() {
        std::size_t calls = 0;
        m_world.OnWindowThread([&] { calls = m_world.host.switchUsers.size(); });
        return calls;
    }
    // Counts the pulls since the start, answered ones included. Under EXPECT_FALSE it shows that
    // no further pull comes, and then takes the whole timeout.
    bool WaitForPulls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        return m_world.WaitUntil([&] { return m_world.host.pulls.size() >= count; }, timeout);
    }
    // Declared before the client, which needs the port to connect; at the end the client goes
    // first, while the world still runs.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

TEST_F(QuoteServer, NumbersWithoutAHandlerGet404AndEveryRequestIsReportedFirst) {
    // 1036 is the number heartbeats are pushed under, so the plugin sends it but refuses it as a
    // request.
    for (int protocol : {1003, 1030, 1036, 1999}) {
        EXPECT_EQ(Ask(m_client, R"({"Version":"1","Protocol":")" + std::to_string(protocol) + R"("})"),
                  QuoteReply(protocol, "404", "协议号错误！"));
    }
    m_world.OnWindowThread([&] {
        EXPECT_EQ(m_world.host.reported, (std::vector<int>{1003, 1030, 1036, 1999}));
    });
}

// The check of each row is told in support/RowProbe.h.
TEST_F(QuoteServer, EveryRequestRowOfTheTableReachesItsHandlerAndEveryPushRowGets404) {
    // A failed ASSERT in here leaves the lambda alone, so it does not by itself end the walk
    // through the table.
    QuoteProtocols::ForEach([&]<class Row>(std::type_identity<Row>) {
        const std::size_t switches = SwitchCalls();
        ASSERT_TRUE(m_client.Send(testsupport::RowProbeLine<Row>() + "\r\n"));
        const std::optional<std::vector<std::string>> before = testsupport::ReadUntilMarkers(m_client);
        ASSERT_TRUE(before.has_value()) << Row::kProtocol;
        testsupport::ExpectRowReachedItsHandler<Row>(*before, switches, SwitchCalls());
    });
}

TEST(QuoteServerWithoutService, IgnoresRequestsWhenAServiceIsMissing) {
    // The service must be refused before Init runs, hence a world of its own in place of the
    // fixture's. With the services present, 1003 would get a 404.
    QuoteWorld world([](FakeQuoteHost& host) { host.refusedServices.insert("request"); });
    testsupport::TcpClient client(world.Port());
    ASSERT_TRUE(client.Send(R"({"Version":"1","Protocol":"1003"})"
                            "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(client));
    world.OnWindowThread([&] { EXPECT_TRUE(world.host.reported.empty()); });
}

TEST_F(QuoteServer, ClosedConnectionIsReportedToTheHost) {
    ASSERT_TRUE(m_client.Send(R"({"Version":"1","Protocol":"1003"})"
                              "\r\n"));
    // The reply proves that the server has taken up the connection before it is closed.
    ASSERT_TRUE(m_client.ReadMessage().has_value());
    m_client.Close();
    EXPECT_TRUE(m_world.WaitUntil([&] { return m_world.host.closedSockets.size() == 1; }));
}

TEST_F(QuoteServer, HeartBeatReachesItsConnection) {
    // The host learns the connection's handle from a subscription.
    ASSERT_TRUE(
        m_client.Send(QuoteRequest(1005, R"("StockSubType":"1","Market":"1","StockCode":"00700")") + "\r\n"));
    ASSERT_TRUE(m_client.ReadMessage().has_value());
    SOCKET socket = INVALID_SOCKET;
    m_world.OnWindowThread([&] { socket = m_world.host.subscribeCalls.at(0).socket; });
    // The second push has no valid socket and must reach nobody, as the last check shows. The
    // first stamp needs more than 32 bits, so a cut on the way would show in the message.
    m_world.OnWindowThread([&] {
        m_world.Info()->OnPushHeartBeat(socket, 1700000000123);
        m_world.Info()->OnPushHeartBeat(INVALID_SOCKET, 1);
    });
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1036, "0", "", R"({"TimeStamp":"1700000000123"})"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

// Subscriptions of markets 1 and 2; market 1's intraday and K-line ones are pulled again after its change.
class RePull : public QuoteServer {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            // Two pulls are due for market 1: 1001 with 5 gives RT, with 12 it gives KL of klType
            // 3. The 1 gives none, 2002 belongs to market 2, and the last row repeats the first
            // but for its third value.
            m_world.host.subscribedList = {
                {1001, 5, 7}, {1001, 1, 7}, {1001, 12, 8}, {2002, 5, 7}, {1001, 5, 8}};
        });
    }
    void ChangeMarketOne() {
        m_world.OnWindowThread([&] { m_world.Info()->OnMarketStateChanged(1, 1, 2); });
    }
    // Hands back the cookie recorded with the pull, so the result finds its item; 0 settles the
    // item, -1 has it pulled again up to the limit.
    void Answer(const PullCall& pull, int result) {
        m_world.OnWindowThread([&] {
            if (pull.what == "RT") {
                m_world.KL()->OnRTDataResult(pull.cookie, result);
            } else {
                m_world.KL()->OnKLDataResult(pull.cookie, result);
            }
        });
    }
};

TEST_F(RePull, OnePullOutstandingAtATimeAndTheNextOnlyOnAnotherTick) {
    ChangeMarketOne();
    ASSERT_TRUE(WaitForPulls(1));
    const auto firstSeen = std::chrono::steady_clock::now();
    std::vector<PullCall> pulls = m_world.Pulls();
    EXPECT_EQ(pulls[0].what, "RT");
    EXPECT_EQ(pulls[0].stockId, 1001);
    Answer(pulls[0], 0);
    ASSERT_TRUE(WaitForPulls(2));
    EXPECT_GE(std::chrono::steady_clock::now() - firstSeen, std::chrono::milliseconds(500));  // the next tick
    pulls = m_world.Pulls();
    EXPECT_EQ(pulls[1].what, "KL");
    EXPECT_EQ(pulls[1].klType, 3);
    Answer(pulls[1], 0);
    EXPECT_FALSE(
        WaitForPulls(3, std::chrono::milliseconds(1300)));  // both of market 1 done, market 2 untouched
}

TEST_F(RePull, NothingMoreIsPulledWhileAPullIsOutstanding) {
    ChangeMarketOne();
    ASSERT_TRUE(WaitForPulls(1));
    EXPECT_FALSE(WaitForPulls(2, std::chrono::milliseconds(2300)));
}

TEST_F(RePull, FailedPullIsRepeatedAndDroppedAtTheThirdFailure) {
    m_world.OnWindowThread([&] { m_world.host.subscribedList = {{1001, 5, 7}}; });
    ChangeMarketOne();
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(WaitForPulls(attempt)) << attempt;
        Answer(m_world.Pulls().back(), -1);
    }
    EXPECT_FALSE(WaitForPulls(4, std::chrono::milliseconds(1300)));
}

TEST_F(RePull, RefusedPullsAndUndescribedStocksDoNotStallTheOthers) {
    m_world.OnWindowThread([&] {
        m_world.host.undescribed.insert(2002);
        m_world.host.subscribedList = {{1001, 5, 7}, {1001, 6, 7}};
        m_world.host.pullResult = 9;
    });
    ChangeMarketOne();
    ASSERT_TRUE(WaitForPulls(2));
    std::vector<PullCall> pulls = m_world.Pulls();
    EXPECT_EQ(pulls[0].what, "RT");
    EXPECT_EQ(pulls[1].what, "KL");  // the refused intraday pull waits behind the K-lines
    // Two items with three refusals each make 2 * 3 = 6 pulls; a seventh would mean that one of
    // them was kept.
    ASSERT_TRUE(WaitForPulls(6, std::chrono::seconds(6)));
    EXPECT_FALSE(WaitForPulls(7, std::chrono::milliseconds(1300)));  // each dropped at its third refusal
}

TEST_F(RePull, SameStockAndKindIsOneItem) {
    m_world.OnWindowThread([&] { m_world.host.subscribedList = {{1001, 5, 7}, {1001, 5, 8}}; });
    ChangeMarketOne();
    // Neither the second row nor this second change adds a pull: one answer settles the item.
    ChangeMarketOne();
    ASSERT_TRUE(WaitForPulls(1));
    Answer(m_world.Pulls()[0], 0);
    EXPECT_FALSE(WaitForPulls(2, std::chrono::milliseconds(1300)));
}

}  // namespace
}  // namespace quotetest
