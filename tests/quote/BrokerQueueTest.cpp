/*
 * Covers broker queues, both as replies to protocol 1028 and as pushes under protocol 1035. The
 * fixture subscribes two stocks but gives a queue only to the first, so a request for the second
 * has to wait. Waiting requests end with an update or with the sweep about a second later, and a
 * stock still unreadable then is answered with empty sides instead of an error. Pushes go to one
 * socket, whose handle the tests learn from an earlier subscription.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

constexpr INT64 kTencent = 1001;
constexpr INT64 kApple = 2002;
// The second half of the host's subscription key. It is the same number that SocketOf sends as
// StockSubType.
constexpr int kBrokerQueueKind = 14;

const std::string kAskTencent = QuoteRequest(1028, R"("Market":"1","StockCode":"00700")");
const std::string kAskApple = QuoteRequest(1028, R"("Market":"2","StockCode":"AAPL")");

HostBrokerItem Broker(bool ask, int id, int position, std::string_view name) {
    HostBrokerItem item{};
    // Asks use 7 rather than 1, so code that recognised an ask only by the value 1 would fail
    // these tests.
    item.Side = ask ? 7 : 0;
    item.BrokerID = id;
    item.BrokerPos = position;
    // Copies no terminator. Shorter names are ended by the zeroed item, while a name as long as
    // the field, like the 32-byte one below, has none and must be read by the field's size.
    std::memcpy(item.BrokerName, name.data(), std::min(name.size(), sizeof item.BrokerName));
    return item;
}

// Two asks around a bid, in host order; the second ask's name fills its whole field.
const std::vector<HostBrokerItem> kQueue = {Broker(true, 1234, 1, "中银国际"), Broker(false, 5678, 2, "B"),
                                            Broker(true, 42, 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")};

// The bid at position 2 moves to its own array, and the asks keep their host positions 1 and 3
// without renumbering.
const std::string kTencentBody =
    R"({"BrokerAskArr":[{"BrokerID":"1234","BrokerName":"中银国际","BrokerPos":"1"},)"
    R"({"BrokerID":"42","BrokerName":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345","BrokerPos":"3"}],)"
    R"("BrokerBidArr":[{"BrokerID":"5678","BrokerName":"B","BrokerPos":"2"}],"Market":"1","StockCode":"00700"})";

// A side without brokers is written as null, not as an empty array.
std::string EmptyBody(std::string_view market, std::string_view code) {
    return R"({"BrokerAskArr":null,"BrokerBidArr":null,"Market":")" + std::string(market) +
           R"(","StockCode":")" + std::string(code) + R"("})";
}

class BrokerQueue : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            m_world.host.subscribed.insert({kTencent, kBrokerQueueKind});
            // This stock gets no queue, so a request for it passes the subscription check and then
            // fails to read.
            m_world.host.subscribed.insert({kApple, kBrokerQueueKind});
            m_world.host.brokerQueues[kTencent] = kQueue;
        });
        ASSERT_TRUE(m_client.Connected());
    }

    // The connection's handle, as the host learns it from a subscription.
    SOCKET SocketOf(testsupport::TcpClient& client) {
        // Waiting for the reply makes sure the host has recorded the call before its socket is
        // looked up.
        EXPECT_NE(Ask(client, QuoteRequest(1005, R"("StockSubType":"14","Market":"1","StockCode":"00700")")),
                  std::nullopt);
        SOCKET socket = INVALID_SOCKET;
        // The newest call is this client's only while no other client subscribes at the same time,
        // so tests call this for one client after another.
        m_world.OnWindowThread([&] { socket = m_world.host.subscribeCalls.back().socket; });
        return socket;
    }

    // A read of the host shows that a request has arrived and been tried. The count runs from the
    // start of the test, so two requests need 2, not 1 twice.
    void WaitUntilQueued(int hostReads) {
        ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.Calls("GetBrokerQueue") >= hostReads; }));
    }

    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

TEST_F(BrokerQueue, ReadableQueueIsSplitIntoAsksAndBidsInHostOrder) {
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1028, "0", "", kTencentBody));
}

TEST_F(BrokerQueue, HostReportingMoreBrokersThanItsBufferIsReadWithinIt) {
    // Makes the host report more brokers than it was given. The reply must still hold just the
    // three real ones.
    m_world.OnWindowThread([&] { m_world.host.brokerQueueGrowth = 500; });
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1028, "0", "", kTencentBody));
}

TEST_F(BrokerQueue, UnreadableQueueIsAnsweredByTheSweepWithEmptySides) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(m_client, kAskApple, std::chrono::seconds(3)),
              QuoteReply(1028, "0", "", EmptyBody("2", "AAPL")));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the request waited for the sweep instead of being answered at
    // once. Both bounds leave slack around the 1000 ms delay, as this test runs on real time.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
}

TEST_F(BrokerQueue, StockTheHostNoLongerDescribesIsAnsweredEmpty) {
    ASSERT_NE(Ask(m_client, kAskTencent), std::nullopt);  // the stock-id cache knows it from now on
    m_world.OnWindowThread([&] { m_world.host.undescribed.insert(kTencent); });
    // The queue itself is still readable, but without a description the market becomes 0, the code
    // is empty and both sides are null.
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1028, "0", "", EmptyBody("0", "")));
}

// An unsubscribed stock gives 401 here, with the same message text that protocols 1001 and 1023
// send under 407.
const AnswerCase kErrorCases[] = {
    {"UnknownStock", QuoteRequest(1028, R"("Market":"1","StockCode":"99999")"),
     QuoteReply(1028, "402", "找不到股票！")},
    {"MarketOfAnotherStock", QuoteRequest(1028, R"("Market":"2","StockCode":"00700")"),
     QuoteReply(1028, "402", "找不到股票！")},
    {"MarketAsNumber", QuoteRequest(1028, R"("Market":1,"StockCode":"00700")"),
     QuoteReply(1028, "402", "找不到股票！")},
    {"MissingBody", R"({"Version":"1","Protocol":"1028"})", QuoteReply(1028, "402", "找不到股票！")},
    {"NotSubscribedIs401", QuoteRequest(1028, R"("Market":"3","StockCode":"600519")"),
     QuoteReply(1028, "401", "股票未订阅！")},
    {"MissingVersion", R"({"Protocol":"1028","ReqParam":{"Market":"1","StockCode":"00700"}})", ""},
};

class BrokerQueueErrors : public BrokerQueue, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BrokerQueueErrors, Answer) {
    ExpectAnswer(m_client, GetParam());
    // Refusals come before the queue is read.
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("GetBrokerQueue"), 0); });
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokerQueueErrors, testing::ValuesIn(kErrorCases), CaseName);

TEST_F(BrokerQueue, UnsubscribedRequestIsAnsweredAloneWhileAnotherOfTheStockWaits) {
    testsupport::TcpClient other(m_world.Port());
    m_world.OnWindowThread([&] { m_world.host.brokerQueues.erase(kTencent); });
    ASSERT_TRUE(other.Send(kAskTencent + "\r\n"));
    // The first request must have passed its subscription check before the subscription is
    // removed, or it would be refused as well.
    WaitUntilQueued(1);
    m_world.OnWindowThread([&] { m_world.host.subscribed.erase({kTencent, kBrokerQueueKind}); });
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1028, "401", "股票未订阅！"));
    m_world.OnWindowThread([&] { m_world.host.brokerQueues[kTencent] = kQueue; });
    // A request that is already waiting is not refused for the lost subscription and still gets
    // the queue.
    EXPECT_EQ(other.ReadMessage(std::chrono::seconds(3)), QuoteReply(1028, "0", "", kTencentBody));
}

TEST_F(BrokerQueue, UpdateOfOneWaitingStockAnswersEveryWaitingRequest) {
    m_world.OnWindowThread([&] { m_world.host.brokerQueues.erase(kTencent); });
    ASSERT_TRUE(m_client.Send(kAskApple + "\r\n" + kAskTencent + "\r\n"));
    // Both requests must have failed their first read, so that they are waiting when the update
    // comes.
    WaitUntilQueued(2);
    m_world.OnWindowThread([&] {
        m_world.host.brokerQueues[kTencent] = kQueue;
        // The update names one stock but releases the other request too, which is answered with
        // empty sides as its queue is still missing. Replies keep arrival order.
        m_world.Info()->OnBrokerQueueUpdate(kTencent);
    });
    // Well before the first sweep, which would come 1000 ms after the first request.
    EXPECT_EQ(m_client.ReadMessage(std::chrono::milliseconds(600)),
              QuoteReply(1028, "0", "", EmptyBody("2", "AAPL")));
    EXPECT_EQ(m_client.ReadMessage(std::chrono::milliseconds(600)), QuoteReply(1028, "0", "", kTencentBody));
}

TEST_F(BrokerQueue, UpdateOfAStockNobodyWaitsForOrNotSubscribedAnswersNothing) {
    m_world.OnWindowThread([&] { m_world.host.brokerQueues.erase(kTencent); });
    ASSERT_TRUE(m_client.Send(kAskTencent + "\r\n"));
    WaitUntilQueued(1);
    // Three updates that must all be ignored: a waiting stock that has lost its subscription, a
    // subscribed stock nobody waits for, and the id 0.
    m_world.OnWindowThread([&] {
        m_world.host.brokerQueues[kTencent] = kQueue;
        m_world.host.subscribed.erase({kTencent, kBrokerQueueKind});
        m_world.Info()->OnBrokerQueueUpdate(kTencent);
        m_world.Info()->OnBrokerQueueUpdate(kApple);
        m_world.Info()->OnBrokerQueueUpdate(0);
    });
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)),
              QuoteReply(1028, "0", "", kTencentBody));  // the sweep
}

TEST_F(BrokerQueue, PushGoesOnlyToTheNamedConnectionWithTheReplysBody) {
    testsupport::TcpClient other(m_world.Port());
    const SOCKET socket = SocketOf(m_client);
    // The handle is not needed. The call subscribes the second client as well, so its silence
    // shows that the socket passed to the push decides, not the subscription.
    SocketOf(other);
    m_world.OnWindowThread([&] { m_world.Info()->OnPushBrokerQueue(kTencent, socket); });
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1035, "0", "", kTencentBody));
    EXPECT_TRUE(NothingBeforeMarkers(other));
}

TEST_F(BrokerQueue, PushWithoutQueueOrDescriptionSendsNothing) {
    const SOCKET socket = SocketOf(m_client);
    // Each push lacks one thing: the first stock has no queue, the second has a queue but no
    // description. A request would get empty sides in these cases, while a push is dropped.
    m_world.OnWindowThread([&] {
        m_world.Info()->OnPushBrokerQueue(kApple, socket);
        m_world.host.undescribed.insert(kTencent);
        m_world.Info()->OnPushBrokerQueue(kTencent, socket);
    });
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

}  // namespace
}  // namespace quotetest
