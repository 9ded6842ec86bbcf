// The order and deal pushes as the host's events drive them, from scripted trading services: repeats
// suppressed, the end of an order's subscriptions at its final state and after the sweep, and events of one
// environment never reaching a subscription of the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TradeTestKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;

constexpr const char* kQuoteClosed = "IHostQuoteRequest::NotifySocketClosed";

Fields Sub(int env, int cookie, const std::string& ids, int subOrder, int subDeal) {
    return {{"Cookie", std::to_string(cookie)},     {"EnvType", std::to_string(env)},     {"OrderID", ids},
            {"SubOrder", std::to_string(subOrder)}, {"SubDeal", std::to_string(subDeal)}, {"FirstPush", "0"}};
}

std::string SubReply(int env, int cookie, const std::string& ids, const std::string& orders,
                     const std::string& deals, int protocol = 6100) {
    return TradeReply(protocol, 0, "",
                      Fields{{"Cookie", std::to_string(cookie)},
                             {"EnvType", std::to_string(env)},
                             {"OrderID", ids},
                             {"SubDealSuc", deals},
                             {"SubOrderSuc", orders}});
}

// The HK push (6200) carries the order's error code, the US push (7200) does not.
std::string OrderPush(const HostOrderRecord& order, int env, bool hk = true) {
    Fields body{{"DealtAvgPrice", "0"},
                {"DealtQty", std::to_string(order.DealtQty)},
                {"EnvType", std::to_string(env)},
                {"ErrCode", std::to_string(order.ErrCode)},
                {"OrderID", std::to_string(order.OrderID)},
                {"OrderSide", "0"},
                {"OrderType", "0"},
                {"Price", std::to_string(order.Price)},
                {"Qty", std::to_string(order.Qty)},
                {"Status", std::to_string(order.Status)},
                {"StockCode", "00700"},
                {"StockName", "腾华控股"},
                {"SubmitedTime", std::to_string(order.SubmitedTime)},
                {"UpdatedTime", std::to_string(order.UpdatedTime)}};
    if (!hk) body.erase("ErrCode");
    return TradeReply(hk ? 6200 : 7200, 0, "", body);
}

std::string DealPush(const HostDealRecord& deal, int env) {
    return TradeReply(6201, 0, "",
                      Fields{{"ContraBrokerID", "7"},
                             {"ContraBrokerName", "对手经纪"},
                             {"DealID", std::to_string(deal.DealID)},
                             {"EnvType", std::to_string(env)},
                             {"OrderID", std::to_string(deal.OrderID)},
                             {"OrderSide", "0"},
                             {"Price", std::to_string(deal.Price)},
                             {"Qty", std::to_string(deal.Qty)},
                             {"StockCode", "00700"},
                             {"StockName", "腾华控股"},
                             {"Time", std::to_string(deal.Time)}});
}

class TradePush : public e2e::TradeRig {
protected:
    void OrderUpdate(int env, const HostOrderRecord& order) {
        AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnOrderUpdate(env, &order); });
    }
    void DealUpdate(int env, const HostDealRecord& deal) {
        AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnDealUpdate(env, &deal); });
    }
};

TEST_F(TradePush, AnOrderStateIsPushedOnceAndTheFinalOneEndsTheOrdersSubscription) {
    HostOrderRecord order = e2e::MakeOrder(42, 1);
    m_book.SetOrder(1, order);
    auto everything = std::make_unique<testsupport::TcpClient>(m_plugin.Port());
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "42", 1, 0))));
    EXPECT_EQ(Read(), SubReply(1, 3, "42", "1", "0"));
    everything->Send(TradeRequest(6100, Sub(1, 4, "", 1, 0)));
    EXPECT_EQ(everything->ReadMessage(), SubReply(1, 4, "", "1", "0"));

    OrderUpdate(1, order);
    OrderUpdate(1, order);
    order.Qty = 200;
    OrderUpdate(1, order);
    EXPECT_EQ(ReadUntilProbe(), OrderPush(e2e::MakeOrder(42, 1), 1) + OrderPush(order, 1));
    EXPECT_EQ(e2e::ReadUntilProbe(*everything), OrderPush(e2e::MakeOrder(42, 1), 1) + OrderPush(order, 1));

    order.Status = 7;
    OrderUpdate(1, order);
    const std::string final = OrderPush(order, 1);
    EXPECT_EQ(ReadUntilProbe(), final);
    EXPECT_EQ(e2e::ReadUntilProbe(*everything), final);
    order.UpdatedTime += 5;
    OrderUpdate(1, order);
    EXPECT_EQ(ReadUntilProbe(), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*everything), OrderPush(order, 1));
}

// Order ids of the two environments may coincide: a subscription made in simulated trading, which needs
// no unlock, hears nothing of the real order with the same id.
TEST_F(TradePush, AnEventOfOneEnvironmentMissesTheSubscriptionsOfTheOther) {
    m_book.SetOrder(1, e2e::MakeOrder(42, 1));
    m_book.SetOrder(0, e2e::MakeOrder(42, 2, L"00700", 360000));
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "42", 1, 1))));
    EXPECT_EQ(Read(), SubReply(1, 3, "42", "1", "1"));
    OrderUpdate(0, e2e::MakeOrder(42, 2, L"00700", 360000));
    DealUpdate(0, e2e::MakeDeal(42, 1, 100));
    EXPECT_EQ(ReadUntilProbe(), "");
    OrderUpdate(1, e2e::MakeOrder(42, 1));
    DealUpdate(1, e2e::MakeDeal(42, 2, 100));
    EXPECT_EQ(ReadUntilProbe(), OrderPush(e2e::MakeOrder(42, 1), 1) + DealPush(e2e::MakeDeal(42, 2, 100), 1));
}

// The last deal pushed per order and connection is not pushed again; an earlier one would be.
TEST_F(TradePush, ADealIsNotPushedTwiceInARow) {
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "", 0, 1))));
    EXPECT_EQ(Read(), SubReply(1, 3, "", "0", "1"));
    const HostDealRecord first = e2e::MakeDeal(42, 1, 100);
    const HostDealRecord second = e2e::MakeDeal(42, 2, 200);
    DealUpdate(1, first);
    DealUpdate(1, first);
    DealUpdate(1, second);
    DealUpdate(1, first);
    EXPECT_EQ(ReadUntilProbe(), DealPush(first, 1) + DealPush(second, 1) + DealPush(first, 1));
}

// A close takes only the closed connection's push state: the other connection still gets no repeat of
// what it was last pushed, and still gets what changed.
TEST_F(TradePush, AClosedConnectionTakesOnlyItsOwnPushState) {
    auto leaving = std::make_unique<testsupport::TcpClient>(m_plugin.Port());
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "", 1, 1))));
    EXPECT_EQ(Read(), SubReply(1, 3, "", "1", "1"));
    leaving->Send(TradeRequest(6100, Sub(1, 4, "", 1, 1)));
    EXPECT_EQ(leaving->ReadMessage(), SubReply(1, 4, "", "1", "1"));
    HostOrderRecord order = e2e::MakeOrder(42, 1);
    const HostDealRecord deal = e2e::MakeDeal(42, 1, 100);
    OrderUpdate(1, order);
    DealUpdate(1, deal);
    const std::string pushed = OrderPush(order, 1) + DealPush(deal, 1);
    EXPECT_EQ(ReadUntilProbe(), pushed);
    EXPECT_EQ(e2e::ReadUntilProbe(*leaving), pushed);

    const std::size_t closes = m_plugin.Host().Recorder().Count(kQuoteClosed);
    leaving.reset();
    // The quote server hears of a close first; the trade servers handle it in the same turn of the window
    // thread, before the events below.
    ASSERT_TRUE(m_plugin.Host().Recorder().WaitForCount(kQuoteClosed, closes + 1, std::chrono::seconds(5)));
    OrderUpdate(1, order);
    DealUpdate(1, deal);
    EXPECT_EQ(ReadUntilProbe(), "");
    order.DealtQty = 100;
    OrderUpdate(1, order);
    EXPECT_EQ(ReadUntilProbe(), OrderPush(order, 1));
}

// What a connection was pushed last is compared with each new state, not the state pushed last to anyone:
// one that missed a change gets nothing when the order returns to the state it has, while another that saw
// the change gets the earlier state again, with that state's text.
TEST_F(TradePush, AConnectionThatMissedAChangeIsNotPushedTheStateItHas) {
    const HostOrderRecord simulated = e2e::MakeOrder(42, 1);
    m_book.SetOrder(1, simulated);
    auto both = std::make_unique<testsupport::TcpClient>(m_plugin.Port());
    Unlock(*both, 5);
    both->Send(TradeRequest(6100, Sub(0, 6, "", 1, 0)));
    EXPECT_EQ(both->ReadMessage(), SubReply(0, 6, "", "1", "0"));
    both->Send(TradeRequest(6100, Sub(1, 7, "42", 1, 0)));
    EXPECT_EQ(both->ReadMessage(), SubReply(1, 7, "42", "1", "0"));
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "42", 1, 0))));
    EXPECT_EQ(Read(), SubReply(1, 3, "42", "1", "0"));

    OrderUpdate(1, simulated);
    EXPECT_EQ(ReadUntilProbe(), OrderPush(simulated, 1));
    EXPECT_EQ(e2e::ReadUntilProbe(*both), OrderPush(simulated, 1));
    const HostOrderRecord real = e2e::MakeOrder(42, 2, L"00700", 360000);
    OrderUpdate(0, real);
    EXPECT_EQ(e2e::ReadUntilProbe(*both), OrderPush(real, 0));
    OrderUpdate(1, simulated);
    EXPECT_EQ(ReadUntilProbe(), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*both), OrderPush(simulated, 1));
}

// The 30 s sweeps forget an order final for a minute or longer by the host's clock: its deal subscription
// ends, and the deal last pushed for it is pushed again.
TEST_F(TradePush, TheSweepForgetsOrdersThatAreFinalForAMinute) {
    HostOrderRecord order = e2e::MakeOrder(42, 3);
    m_book.SetOrder(1, order);
    m_book.SetServerTime(order.UpdatedTime + 61);
    auto everything = std::make_unique<testsupport::TcpClient>(m_plugin.Port());
    ASSERT_TRUE(Send(TradeRequest(6100, Sub(1, 3, "42", 0, 1))));
    EXPECT_EQ(Read(), SubReply(1, 3, "42", "0", "1"));
    everything->Send(TradeRequest(6100, Sub(1, 4, "", 0, 1)));
    EXPECT_EQ(everything->ReadMessage(), SubReply(1, 4, "", "0", "1"));
    const HostDealRecord deal = e2e::MakeDeal(42, 1, 100);
    DealUpdate(1, deal);
    EXPECT_EQ(ReadUntilProbe(), DealPush(deal, 1));
    EXPECT_EQ(e2e::ReadUntilProbe(*everything), DealPush(deal, 1));
    // Each sweep reads the order once (the deal sender's once for both of its entries).
    const std::size_t reads = m_book.Count("GetOrderInfo");
    ASSERT_TRUE(m_book.WaitForCount("GetOrderInfo", reads + 2, std::chrono::seconds(40)));
    DealUpdate(1, deal);
    EXPECT_EQ(ReadUntilProbe(), "");
    EXPECT_EQ(e2e::ReadUntilProbe(*everything), DealPush(deal, 1));
}

// A first push of everything asks the host for the order ids twice whenever the first answer is true: for
// the count, then with a buffer for that many (never a null one, which would ask for the count again). What
// the second answer gives is pushed, each order followed by its deals, before the reply.
struct IdListHost {
    // Not an aggregate: GCC 12 at -O3 takes the case table's cleanup for a read of an unset order list.
    IdListHost(std::vector<long long> orders = {}, bool countFails = false, std::optional<int> toldCount = {})
        : orders(std::move(orders)), countFails(countFails), toldCount(toldCount) {}
    std::vector<long long> orders;  // in the book; 42 alone has a deal
    bool countFails;                // the count-only call returns false
    std::optional<int> toldCount;   // the count it tells instead of the true one
};

struct FirstPushCase {
    std::string name;
    bool hk;
    int firstPush;
    IdListHost host;
    std::string calls;              // the id, order and deal reads in order, "; " between two
    std::vector<long long> pushed;  // orders pushed, in this order
};

void PrintTo(const FirstPushCase& c, std::ostream* out) {
    *out << c.name;
}

class TradeFirstPush : public TradePush, public testing::WithParamInterface<FirstPushCase> {
protected:
    static constexpr const char* kReads[] = {"GetOrderIDList", "GetOrderInfo", "GetOrderDeals"};

    // The reads from the from-th call on, each "operation numbers...", "; " between two.
    std::string ReadsFrom(std::size_t from) {
        const std::vector<e2e::FakeTradeCall> calls = m_book.Calls();
        std::string texts;
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (std::find(std::begin(kReads), std::end(kReads), calls[i].operation) == std::end(kReads))
                continue;
            if (!texts.empty()) texts += "; ";
            texts += calls[i].operation;
            for (const long long number : calls[i].numbers) {
                texts += ' ';
                texts += std::to_string(number);
            }
        }
        return texts;
    }
};

TEST_P(TradeFirstPush, TheOrderIdsAreAskedForTwiceWheneverTheCountIsGiven) {
    const FirstPushCase& c = GetParam();
    const int env = c.hk ? 1 : 0;  // HK simulated trading needs no unlock; the US has env 0 alone
    if (!c.hk) Unlock();
    for (const long long id : c.host.orders) m_book.SetOrder(env, e2e::MakeOrder(id, 1));
    const HostDealRecord deal = e2e::MakeDeal(42, 1, 100);
    m_book.SetDeals(env, 42, {deal});
    m_book.ScriptOrderIDCount(c.host.countFails, c.host.toldCount);
    Fields fields = Sub(env, 3, "", 1, 1);
    fields["FirstPush"] = std::to_string(c.firstPush);
    const std::size_t from = m_book.Calls().size();
    ASSERT_TRUE(Send(TradeRequest(c.hk ? 6100 : 7100, fields)));
    std::string expected;
    for (const long long id : c.pushed) {
        expected += OrderPush(e2e::MakeOrder(id, 1), env, c.hk);
        if (id == 42) expected += DealPush(deal, env);  // an HK deal push: 42 is in HK cases only
    }
    expected += SubReply(env, 3, "", "1", "1", c.hk ? 6100 : 7100);
    EXPECT_EQ(ReadUntilProbe(), expected);
    EXPECT_EQ(ReadsFrom(from), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TradeFirstPush,
    testing::Values(
        FirstPushCase{"HKNoOrders", true, 1, {}, "GetOrderIDList 1 0 0; GetOrderIDList 1 1 0", {}},
        FirstPushCase{
            "HKTwoOrders",
            true,
            1,
            {{42, 43}, false, std::nullopt},
            "GetOrderIDList 1 0 0; GetOrderIDList 1 1 2; GetOrderInfo 1 42; GetOrderDeals 1 42 0 0; "
            "GetOrderDeals 1 42 1 1; GetOrderInfo 1 43; GetOrderDeals 1 43 0 0",
            {42, 43}},
        FirstPushCase{"HKCountRefused", true, 1, {{42}, true, std::nullopt}, "GetOrderIDList 1 0 0", {}},
        FirstPushCase{"HKNegativeCountIsNone",
                      true,
                      1,
                      {{42}, false, -3},
                      "GetOrderIDList 1 0 0; GetOrderIDList 1 1 0",
                      {}},
        // The host writes fewer than it told: only those are read.
        FirstPushCase{"HKFewerThanTold",
                      true,
                      1,
                      {{43}, false, 5},
                      "GetOrderIDList 1 0 0; GetOrderIDList 1 1 5; GetOrderInfo 1 43; GetOrderDeals 1 43 0 0",
                      {43}},
        FirstPushCase{"HKWithoutFirstPush", true, 0, {{42}, false, std::nullopt}, "", {}},
        FirstPushCase{"USNoOrders", false, 1, {}, "GetOrderIDList 0 0 0; GetOrderIDList 0 1 0", {}},
        FirstPushCase{"USOneOrder",
                      false,
                      1,
                      {{43}, false, std::nullopt},
                      "GetOrderIDList 0 0 0; GetOrderIDList 0 1 1; GetOrderInfo 0 43; GetOrderDeals 0 43 0 0",
                      {43}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
