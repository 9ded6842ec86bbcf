// Order and deal subscriptions over the simulated broker: to chosen orders or to everything of an
// environment, first pushes of the current state, the pushes of the broker's events to exactly the
// subscribed connections without repeats, and subscriptions that wait for the unlock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;

// An empty orderIds asks for everything of the environment; otherwise it is a comma-separated list
// of ids. The last three arguments are 0 or 1.
Fields SubFields(int env, int cookie, const std::string& orderIds, int subOrder, int subDeal, int firstPush) {
    return {{"Cookie", std::to_string(cookie)},
            {"EnvType", std::to_string(env)},
            {"OrderID", orderIds},
            {"SubOrder", std::to_string(subOrder)},
            {"SubDeal", std::to_string(subDeal)},
            {"FirstPush", std::to_string(firstPush)}};
}

// The two result texts hold one digit per requested id in the request's order, such as "0,1" for
// an unknown id followed by a known one, or a single digit when no ids were given.
std::string SubReply(int protocol, int env, int cookie, const std::string& orderIds,
                     const std::string& subOrderSuc, const std::string& subDealSuc) {
    return TradeReply(protocol, 0, "",
                      Fields{{"Cookie", std::to_string(cookie)},
                             {"EnvType", std::to_string(env)},
                             {"OrderID", orderIds},
                             {"SubDealSuc", subDealSuc},
                             {"SubOrderSuc", subOrderSuc}});
}

// Splits a stream of messages into its messages.
std::vector<std::string> Messages(const std::string& stream) {
    std::vector<std::string> messages;
    for (std::size_t at = 0; at < stream.size();) {
        // A message ends at its blank line, and the 4 added keeps those bytes so that pieces
        // compare equal to PushText. For "a\r\n\r\nb\r\n\r\n" the first end is 1, the piece is
        // bytes 0 to 4, and the search goes on at 5. A tail without a terminator is dropped.
        const std::size_t end = stream.find("\r\n\r\n", at);
        if (end == std::string::npos) break;
        messages.push_back(stream.substr(at, end + 4 - at));
        at = end + 4;
    }
    return messages;
}

// Orders are placed over m_trader, while in most tests other connections subscribe, so pushes do
// not mix with the replies to placed orders. The broker fills every order by itself, which lets a
// test wait for the final state.
class TradeSubscription : public e2e::BrokerRig {
protected:
    void SetUp() override {
        hostsim::BrokerOptions options = e2e::QuickBroker();
        options.fill = hostsim::FillMode::All;
        StartWith(options);
        m_trader = Connect();
        // Real HK orders and US requests need an unlocked connection.
        UnlockWithPassword(*m_trader);
    }

    // Places a buy order and waits until the broker has filled it; returns it.
    hostsim::BrokerOrder PlaceFilled(hostsim::AccountKey account, int protocol, int env,
                                     const std::string& code, long long price, long long qty) {
        // The count taken before sending tells the new order from older ones: it is the last entry
        // once the list has grown. This holds as long as nothing else places orders in the same
        // account meanwhile.
        const std::size_t before = Broker().Orders(account).size();
        m_trader->Send(TradeRequest(protocol, e2e::PlaceFields(env, 2, code, price, qty)));
        hostsim::BrokerOrder filled;
        // The order is copied inside the condition, at the moment it is seen filled. After five
        // seconds without a fill the expectation fails and a default-constructed order is
        // returned.
        EXPECT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
            const auto orders = Broker().Orders(account);
            if (orders.size() <= before || orders.back().status != 3) return false;
            filled = orders.back();
            return true;
        }));
        return filled;
    }

    // What the broker's events of an order push to a subscriber of both kinds: order states, each once
    // and the last one the final state, and every deal once, in the broker's order.
    void ExpectPushesOf(const std::vector<std::string>& messages, const hostsim::BrokerOrder& order,
                        hostsim::AccountKey account, int env, bool hk, bool withDeals) {
        const int orderPush = hk ? 6200 : 7200;
        const int dealPush = hk ? 6201 : 7201;
        std::vector<std::string> orderPushes;
        std::vector<std::string> dealPushes;
        for (const std::string& message : messages) {
            if (message.find(R"("Protocol":")" + std::to_string(orderPush)) != std::string::npos) {
                orderPushes.push_back(message);
            } else if (message.find(R"("Protocol":")" + std::to_string(dealPush)) != std::string::npos) {
                dealPushes.push_back(message);
            } else {
                // Pushes of the other market, and replies too, count as failures, so callers pass
                // a stream whose replies have already been read.
                ADD_FAILURE() << "not a push of this market: " << message;
            }
        }
        // back() below needs at least one element. The assertion leaves only this helper, not the
        // calling test.
        ASSERT_FALSE(orderPushes.empty());
        EXPECT_EQ(orderPushes.back(), e2e::PushText(orderPush, e2e::OrderPushBody(order, env, hk)));
        // The number of intermediate states is left open; only two equal neighbours are refused.
        for (std::size_t i = 1; i < orderPushes.size(); ++i) {
            EXPECT_NE(orderPushes[i - 1], orderPushes[i]);
        }
        // The account may hold deals of earlier orders, so they are filtered by order id. Without
        // withDeals the list stays empty, and any deal push then fails the comparison.
        std::vector<std::string> expectedDeals;
        if (withDeals)
            for (const hostsim::BrokerDeal& deal : Broker().Deals(account))
                if (deal.orderId == order.orderId)
                    expectedDeals.push_back(e2e::PushText(dealPush, e2e::DealPushBody(deal, env, hk)));
        EXPECT_EQ(dealPushes, expectedDeals);
        // Keeps the comparison above from passing merely because both lists are empty.
        if (withDeals) {
            EXPECT_FALSE(expectedDeals.empty());
        }
    }

    std::unique_ptr<testsupport::TcpClient> m_trader;
};

TEST_F(TradeSubscription, EventsReachExactlyTheConnectionsSubscribedToTheirEnvironment) {
    auto hkReal = Connect();
    // Stays locked on purpose: subscribing to the simulated HK environment works without an
    // unlock.
    auto hkSimulatedOrders = Connect();
    auto us = Connect();
    UnlockWithPassword(*hkReal);
    UnlockWithPassword(*us);
    // FirstPush is 0 in all three subscriptions, so whatever arrives later comes from the broker's
    // events. Ask also takes the replies off the streams.
    EXPECT_EQ(Ask(*hkReal, TradeRequest(6100, SubFields(0, 4, "", 1, 1, 0))),
              SubReply(6100, 0, 4, "", "1", "1"));
    EXPECT_EQ(Ask(*hkSimulatedOrders, TradeRequest(6100, SubFields(1, 5, "", 1, 0, 0))),
              SubReply(6100, 1, 5, "", "1", "0"));
    EXPECT_EQ(Ask(*us, TradeRequest(7100, SubFields(0, 6, "", 1, 1, 0))), SubReply(7100, 0, 6, "", "1", "1"));

    const hostsim::BrokerOrder real = PlaceFilled(hostsim::kHKRealAccount, 6003, 0, "00700", 350200, 100);
    // Reading up to the probe also empties the stream, so the later check for an empty one sees
    // only pushes made after this point.
    ExpectPushesOf(Messages(e2e::ReadUntilProbe(*hkReal)), real, hostsim::kHKRealAccount, 0, true, true);
    EXPECT_EQ(e2e::ReadUntilProbe(*hkSimulatedOrders), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*us), "");

    const hostsim::BrokerOrder simulated =
        PlaceFilled(hostsim::kHKSimulatedAccount, 6003, 1, "00700", 350200, 100);
    // No deals are expected, because this connection subscribed with SubDeal 0.
    ExpectPushesOf(Messages(e2e::ReadUntilProbe(*hkSimulatedOrders)), simulated, hostsim::kHKSimulatedAccount,
                   1, true, false);
    EXPECT_EQ(e2e::ReadUntilProbe(*hkReal), "");

    const hostsim::BrokerOrder usOrder = PlaceFilled(hostsim::kUSRealAccount, 7003, 0, "QLTX", 120360, 2);
    ExpectPushesOf(Messages(e2e::ReadUntilProbe(*us)), usOrder, hostsim::kUSRealAccount, 0, false, true);
    EXPECT_EQ(e2e::ReadUntilProbe(*hkReal), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*hkSimulatedOrders), "");
}

// Every order of the environment, each followed by its deals, then the reply.
TEST_F(TradeSubscription, FirstPushOfEverythingSendsEachOrderAndItsDealsBeforeTheReply) {
    // Both orders are filled before the client connects, so all it can receive are first pushes of
    // final states.
    const hostsim::BrokerOrder first =
        PlaceFilled(hostsim::kHKSimulatedAccount, 6003, 1, "00700", 350200, 100);
    const hostsim::BrokerOrder second =
        PlaceFilled(hostsim::kHKSimulatedAccount, 6003, 1, "00005", 60550, 400);
    auto client = Connect();
    client->Send(TradeRequest(6100, SubFields(1, 4, "", 1, 1, 1)));
    std::string expected;
    // Builds the exact stream: the first order, its deals, the second order, its deals. The reply
    // is added after the loop and must come last.
    for (const hostsim::BrokerOrder& order : {first, second}) {
        expected += e2e::PushText(6200, e2e::OrderPushBody(order, 1, true));
        for (const hostsim::BrokerDeal& deal : Broker().Deals(hostsim::kHKSimulatedAccount))
            if (deal.orderId == order.orderId)
                expected += e2e::PushText(6201, e2e::DealPushBody(deal, 1, true));
    }
    expected += SubReply(6100, 1, 4, "", "1", "1");
    EXPECT_EQ(e2e::ReadUntilProbe(*client), expected);
}

// No orders yet: the host is asked for the ids a second time all the same, and nothing is pushed.
TEST_F(TradeSubscription, FirstPushOfAnEmptyEnvironmentAsksTwiceAndReplies) {
    m_trader->Send(TradeRequest(6100, SubFields(1, 4, "", 1, 1, 1)));
    EXPECT_EQ(e2e::ReadUntilProbe(*m_trader), SubReply(6100, 1, 4, "", "1", "1"));
    // The recorder keeps HK and US calls under separate names, so each market is expected to show
    // two.
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetOrderIDList").size(), 2u);
    m_trader->Send(TradeRequest(7100, SubFields(0, 5, "", 1, 1, 1)));
    EXPECT_EQ(e2e::ReadUntilProbe(*m_trader), SubReply(7100, 0, 5, "", "1", "1"));
    EXPECT_EQ(HostCalls("IHostTrade_US::GetOrderIDList").size(), 2u);
}

TEST_F(TradeSubscription, ChosenOrdersAreAnsweredPerIdAndFirstPushedOnce) {
    const hostsim::BrokerOrder order =
        PlaceFilled(hostsim::kHKSimulatedAccount, 6003, 1, "00700", 350200, 100);
    // 999 is an id the broker does not know; the other belongs to the order just filled.
    const std::string ids = "999," + std::to_string(order.orderId);
    auto client = Connect();
    client->Send(TradeRequest(6100, SubFields(1, 4, ids, 1, 0, 1)));
    // The unknown id costs only its own digit: "0,1" for orders, while SubDeal 0 gives "0,0" for
    // deals. Only the known order is pushed.
    EXPECT_EQ(e2e::ReadUntilProbe(*client), e2e::PushText(6200, e2e::OrderPushBody(order, 1, true)) +
                                                SubReply(6100, 1, 4, ids, "0,1", "0,0"));
    // The same request on the same connection is answered as before, but the order's unchanged
    // state is not pushed a second time.
    client->Send(TradeRequest(6100, SubFields(1, 5, ids, 1, 0, 1)));
    EXPECT_EQ(e2e::ReadUntilProbe(*client), SubReply(6100, 1, 5, ids, "0,1", "0,0"));
    // When none of the ids is known, the whole request is refused with 505 and no body, instead of
    // a reply full of zeros.
    EXPECT_EQ(Ask(*client, TradeRequest(6100, SubFields(1, 6, "999,998", 1, 1, 1))),
              TradeReply(6100, 505, "未知订单！", std::nullopt));
}

// The US has one account: a first push shows the EnvType asked for, the broker's events EnvType 0, and a
// subscription to everything of EnvType 1 hears of nothing.
TEST_F(TradeSubscription, USPushesShowTheSubscriptionsEnvTypeFirstAndThenZero) {
    const hostsim::BrokerOrder order = PlaceFilled(hostsim::kUSRealAccount, 7003, 0, "QLTX", 120360, 2);
    auto chosen = Connect();
    auto everythingOfOne = Connect();
    // US subscriptions wait for an unlock even with EnvType 1, unlike HK ones, so both connections
    // are unlocked first.
    UnlockWithPassword(*chosen);
    UnlockWithPassword(*everythingOfOne);
    const std::string id = std::to_string(order.orderId);
    // The order was placed with EnvType 0, yet its first push must show 1, the value in this
    // request.
    chosen->Send(TradeRequest(7100, SubFields(1, 4, id, 1, 0, 1)));
    EXPECT_EQ(e2e::ReadUntilProbe(*chosen),
              e2e::PushText(7200, e2e::OrderPushBody(order, 1, false)) + SubReply(7100, 1, 4, id, "1", "0"));
    EXPECT_EQ(Ask(*everythingOfOne, TradeRequest(7100, SubFields(1, 5, "", 1, 1, 0))),
              SubReply(7100, 1, 5, "", "1", "1"));
    // A second, different order. The first client chose only the earlier id, and the other listens
    // to EnvType 1 while the event carries 0, so both streams stay empty.
    PlaceFilled(hostsim::kUSRealAccount, 7003, 0, "QLTX", 120360, 3);
    EXPECT_EQ(e2e::ReadUntilProbe(*everythingOfOne), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*chosen), "");
}

TEST_F(TradeSubscription, AWaitingSubscriptionRunsOnceTheConnectionIsUnlocked) {
    auto client = Connect();
    // The connection is still locked and EnvType 0 is the real account, so this request gets no
    // answer yet.
    client->Send(TradeRequest(6100, SubFields(0, 4, "", 1, 1, 0)));
    client->Send(TradeRequest(6006, {{"Cookie", "5"}, {"PasswordMD5", e2e::kTradePasswordMD5}}));
    // The unlock is answered before the subscription it releases, although the subscription was
    // sent first.
    EXPECT_EQ(client->ReadMessage(), TradeReply(6006, 0, "", Fields{{"Cookie", "5"}, {"SvrResult", "0"}}));
    EXPECT_EQ(client->ReadMessage(), SubReply(6100, 0, 4, "", "1", "1"));
    // An order placed now shows that the delayed subscription is really in force and not merely
    // answered.
    const hostsim::BrokerOrder order = PlaceFilled(hostsim::kHKRealAccount, 6003, 0, "00700", 350200, 100);
    ExpectPushesOf(Messages(e2e::ReadUntilProbe(*client)), order, hostsim::kHKRealAccount, 0, true, true);
}

// The wait is measured by the host's clock in whole seconds: 2 to 3.5 s.
TEST_F(TradeSubscription, AWaitingSubscriptionWithoutUnlockIsRefusedAfterAboutThreeSeconds) {
    auto client = Connect();
    const auto start = std::chrono::steady_clock::now();
    client->Send(TradeRequest(6100, SubFields(0, 4, "", 1, 1, 0)));
    // The US request waits as well, despite its EnvType 1. Both refusals are expected in the order
    // of sending.
    client->Send(TradeRequest(7100, SubFields(1, 5, "", 1, 1, 0)));
    EXPECT_EQ(client->ReadMessage(), TradeReply(6100, 400, "请重新解锁！", std::nullopt));
    EXPECT_EQ(client->ReadMessage(), TradeReply(7100, 400, "请重新解锁！", std::nullopt));
    // Taken after both refusals, so the upper limit covers the slower one. The limits leave some
    // slack around the expected range for scheduling and transport.
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
}

}  // namespace
