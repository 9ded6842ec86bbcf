// The trade queries over the simulated broker: after orders placed, filled, changed and cancelled over the
// API, every query of HK (both environments) and US lists what the broker holds; the queries agree with the
// pushes and with each other; date ranges reach the broker, which keeps earlier days; a silent broker gets
// the 502 of each query's time-out and a refusing one "发送失败".
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TradeBrokerKit.h"
#include "TradeQueryKit.h"

namespace {

using e2e::Fields;
using e2e::ListReply;
using e2e::QueryBody;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;
using hostsim::BrokerDeal;
using hostsim::BrokerOrder;
using hostsim::BrokerPosition;

// Numbers travel in requests and replies as quoted decimal text, so every expected value goes
// through here before it is compared.
std::string Num(long long value) {
    return std::to_string(value);
}

// Rounds to the nearest integer, halves away from zero. A plain cast would lose a unit whenever
// the product falls just short: 0.29 * 100 is 28.999999999999996 in a double, which must give 29
// and not 28.
long long Scaled(double value, double factor) {
    return std::llround(value * factor);
}

// Items as the broker's own records give them.
Fields OrderItem(const BrokerOrder& order, int protocol) {
    // Starts from the fullest form of the item, and the protocol checks below erase what a given
    // reply lacks. The average price is the one value scaled here, so 385.0 becomes "385000"; the
    // rest are written as the record holds them.
    Fields item = {{"DealtAvgPrice", Num(Scaled(order.DealtAvgPrice(), 1000.0))},
                   {"DealtQty", Num(order.dealtQty)},
                   {"ErrCode", Num(order.errCode)},
                   {"LocalID", Num(order.localId)},
                   {"OrderID", Num(order.orderId)},
                   {"OrderSide", Num(order.side)},
                   {"OrderType", Num(order.type)},
                   {"Price", Num(order.price)},
                   {"Qty", Num(order.qty)},
                   {"Status", Num(order.status)},
                   {"StockCode", e2e::Utf8(order.code)},
                   {"StockName", e2e::Utf8(order.name)},
                   {"SubmitedTime", Num(order.submittedTime)},
                   {"UpdatedTime", Num(order.updatedTime)}};
    // The remainder catches the history orders of both markets, 6011 and 7011, whose items carry
    // neither field. Today's lists, 6008 and 7008, leave 8 and keep both.
    if (protocol % 1000 == 11) {
        item.erase("LocalID");
        item.erase("DealtAvgPrice");
    }
    // Only the US history drops the error code; 6011 still lists it.
    if (protocol == 7011) item.erase("ErrCode");
    return item;
}

// Deals have one shape in three of the four deal queries (6010, 7010, 7012); the HK history alone
// adds to it.
Fields DealItem(const BrokerDeal& deal, int protocol) {
    Fields item = {{"DealID", Num(deal.dealId)},
                   {"OrderID", Num(deal.orderId)},
                   {"OrderSide", Num(deal.side)},
                   {"Price", Num(deal.price)},
                   {"Qty", Num(deal.qty)},
                   {"StockCode", e2e::Utf8(deal.code)},
                   {"StockName", e2e::Utf8(deal.name)},
                   {"Time", Num(deal.time)}};
    // The counterparty's broker is expected in 6012 only. Adding it to 7012 as well would make the
    // US history comparisons fail.
    if (protocol == 6012) {
        item["ContraBrokerID"] = Num(deal.contraBrokerId);
        item["ContraBrokerName"] = e2e::Utf8(deal.contraBrokerName);
    }
    return item;
}

// The cost price is scaled by 1000 and the profit ratio by 100000, so a ratio of 0.125 is listed
// as "12500". The other amounts are already integers, and the three validity flags become "1" or
// "0" while their values are listed either way.
Fields PositionItem(const BrokerPosition& position) {
    return {{"CanSellQty", Num(position.canSellQty)},
            {"CostPrice", Num(Scaled(position.costPrice, 1000.0))},
            {"CostPriceValid", position.costPriceValid ? "1" : "0"},
            {"MarketVal", Num(position.marketValue)},
            {"NominalPrice", Num(position.nominalPrice)},
            {"PLRatio", Num(Scaled(position.plRatio, 100000.0))},
            {"PLRatioValid", position.plRatioValid ? "1" : "0"},
            {"PLVal", Num(position.plValue)},
            {"PLValValid", position.plValueValid ? "1" : "0"},
            {"Qty", Num(position.qty)},
            {"StockCode", e2e::Utf8(position.code)},
            {"StockName", e2e::Utf8(position.name)},
            {"Today_BuyQty", Num(position.todayBuyQty)},
            {"Today_BuyVal", Num(position.todayBuyValue)},
            {"Today_PLVal", Num(position.todayPLValue)},
            {"Today_SellQty", Num(position.todaySellQty)},
            {"Today_SellVal", Num(position.todaySellValue)}};
}

// Keeps the records in the broker's order, because the replies are compared as whole texts and a
// different order would count as a difference. Convert may be a plain function such as
// PositionItem or a lambda that binds the protocol for OrderItem and DealItem.
template <class Record, class Convert>
std::vector<Fields> Items(const std::vector<Record>& records, Convert convert) {
    std::vector<Fields> items;
    for (const Record& record : records) items.push_back(convert(record));
    return items;
}

// The environment is the one the reply should state, which for US can differ from the one
// requested. No figure is scaled, and the cookie is the one sent with the query.
Fields FiguresBody(const hostsim::AccountFigures& figures, int env, int cookie) {
    return {{"Cookie", Num(cookie)},
            {"DJZJ", Num(figures.frozen)},
            {"EnvType", Num(env)},
            {"GPBZJ", Num(figures.stockMargin)},
            {"KQXJ", Num(figures.withdrawable)},
            {"Power", Num(figures.buyingPower)},
            {"XJJY", Num(figures.cash)},
            {"YYJDE", Num(figures.creditUsed)},
            {"ZCJZ", Num(figures.totalAssets)},
            {"ZGJDE", Num(figures.creditLimit)},
            {"ZQSZ", Num(figures.marketValue)},
            {"ZSJE", Num(figures.marginCall)}};
}

// The value of key in a reply, after the text from when given; empty when there is none.
std::string ValueOf(const std::string& reply, const std::string& key, const std::string& from = {}) {
    const std::size_t start = from.empty() ? 0 : reply.find(from);
    // A missing anchor gives an empty value instead of falling back to the first match in the
    // whole reply, which could belong to another item.
    if (start == std::string::npos) return {};
    // The quotes on both sides make the key match whole: a search for Qty passes over CanSellQty
    // and Today_BuyQty.
    const std::string mark = "\"" + key + "\":\"";
    const std::size_t at = reply.find(mark, start);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + mark.size();
    return reply.substr(begin, reply.find('"', begin) - begin);
}

// An absent value counts as 0, so a stock not yet held can be subtracted like any other. Text that
// does not begin with a number makes std::stoll throw.
long long NumberOf(const std::string& reply, const std::string& key, const std::string& from = {}) {
    const std::string value = ValueOf(reply, key, from);
    return value.empty() ? 0 : std::stoll(value);
}

// One account and how to trade in it: a buy above the ask fills at once, one below it waits.
struct AccountCase {
    // Also the suffix of the parameterized test's name, so it must be unique within a suite and
    // hold only letters, digits and underscores.
    std::string name;
    hostsim::AccountKey account;
    // Sent as EnvType. The tests unlock the connection for accounts with 0, while the simulated
    // one with 1 trades without unlocking.
    int env;
    // Selects the protocol family in Protocol() and the HK or US form of the expected pushes.
    bool hk;
    std::string code;
    long long filledPrice;
    long long waitingPrice;
    // How far Trade lowers the waiting price when it changes an order: 315000 - 200 gives 314800,
    // further below the ask, so the changed order still does not fill.
    long long step;
    // Quantity of each buy; the changed order ends up with twice this.
    long long lot;
};

const AccountCase kHKReal{"HKReal", hostsim::kHKRealAccount, 0, true, "00700", 385000, 315000, 200, 100};
const AccountCase kHKSimulated{
    "HKSimulated", hostsim::kHKSimulatedAccount, 1, true, "00700", 385000, 315000, 200, 100};
const AccountCase kUS{"US", hostsim::kUSRealAccount, 0, false, "QLTX", 132000, 108000, 10, 1};

// Both markets share the last digits: order query 8 is 6008 for HK and 7008 for US. Here 3 places,
// 4 cancels, 5 changes, 7 to 12 query, 100 subscribes, and 200 and 201 are the order and deal
// pushes.
int Protocol(const AccountCase& a, int query) {
    return (a.hk ? 6000 : 7000) + query;
}

// Common fixture: starts the plugin against a simulated broker and opens one client. Fixtures that
// need another answer mode override SetUp and call Start themselves, so the plugin is started once
// per test.
class TradeQueryBroker : public e2e::BrokerRig {
protected:
    void SetUp() override { Start(hostsim::AnswerMode::Normal); }

    // A market that stands still, so that positions and figures keep their values between reads.
    void Start(hostsim::AnswerMode answers) {
        hostsim::SimHostOptions options;
        options.broker = e2e::QuickBroker();
        // Fills depend on the price crossing the ask, which is what lets filledPrice and
        // waitingPrice decide an order's fate.
        options.broker.fill = hostsim::FillMode::Cross;
        options.answerMs = options.broker.answerMs;
        options.tickMs = 0;
        options.heartbeatMs = 0;
        // Only the trade group is silenced or refused. Normal leaves both sets empty.
        if (answers == hostsim::AnswerMode::Silent) options.silent.insert(hostsim::AnswerGroup::Trade);
        if (answers == hostsim::AnswerMode::Refuse) options.refused.insert(hostsim::AnswerGroup::Trade);
        m_plugin = std::make_unique<e2e::PluginHarness>(std::string{}, options);
        std::string error;
        // A fatal failure during SetUp makes GoogleTest skip the test body, so the tests may use
        // m_client without checking it.
        ASSERT_TRUE(m_plugin->Start(error)) << error;
        m_client = Connect();
    }

    // An empty result differs from any expected text, so a missing reply shows up as a failed
    // comparison and needs no check of its own at most call sites.
    std::optional<std::string> AskQuery(int protocol, const Fields& body) {
        return Ask(*m_client, TradeRequest(protocol, body));
    }

    // Hides the helper of the same name in e2e, hence the qualified call; it fills in the
    // account's environment and code.
    static Fields PlaceFields(const AccountCase& a, int cookie, long long price, long long qty) {
        return e2e::PlaceFields(a.env, cookie, a.code, price, qty);
    }

    // Places a buy and returns it once the server has numbered it (the US reply waits for that).
    BrokerOrder Buy(const AccountCase& a, int cookie, long long price, long long qty) {
        // Counted before the request is sent, so that the new order is the one at this index: with
        // two orders already there, the third is orders[2]. This holds only while orders are
        // placed one at a time.
        const std::size_t before = Broker().Orders(a.account).size();
        const auto reply = Ask(*m_client, TradeRequest(Protocol(a, 3), PlaceFields(a, cookie, price, qty)));
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. After
        // a failure the caller may get a default BrokerOrder.
        EXPECT_TRUE(reply && reply->find(R"("ErrCode":"0")") != std::string::npos) << reply.value_or("");
        BrokerOrder placed;
        EXPECT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
            const auto orders = Broker().Orders(a.account);
            // The size is tested first, as orders[before] does not exist until the broker has
            // taken the order. An order id of 0 means it is not numbered yet, and a change or
            // cancel needs that number.
            if (orders.size() <= before || orders[before].orderId == 0) return false;
            placed = orders[before];
            return true;
        }));
        return placed;
    }

    // Follows the order by its local id and turns a wait that ran out into false, for use in
    // ASSERT_TRUE.
    bool WaitFor(const AccountCase& a, long long localId,
                 const std::function<bool(const BrokerOrder&)>& condition) {
        return WaitForOrder(a.account, localId, condition).has_value();
    }

    // A fill, a change and a cancel in the account, each waited for at the broker.
    void Trade(const AccountCase& a) {
        const BrokerOrder filled = Buy(a, 51, a.filledPrice, a.lot);
        const BrokerOrder changed = Buy(a, 52, a.waitingPrice, a.lot);
        const BrokerOrder cancelled = Buy(a, 53, a.waitingPrice, a.lot);
        // Status 3 is the filled state. The fill comes after the placement's reply, so it has to
        // be waited for.
        ASSERT_TRUE(WaitFor(a, filled.localId, [](const BrokerOrder& order) { return order.status == 3; }));
        // For HK this asks for 200 shares at 314800 in place of 100 at 315000; for US, 2 at 107990
        // in place of 1 at 108000.
        ASSERT_TRUE(AskQuery(Protocol(a, 5), {{"EnvType", Num(a.env)},
                                              {"Cookie", "54"},
                                              {"OrderID", Num(changed.orderId)},
                                              {"Price", Num(a.waitingPrice - a.step)},
                                              {"Qty", Num(2 * a.lot)}}));
        ASSERT_TRUE(AskQuery(Protocol(a, 4), {{"EnvType", Num(a.env)},
                                              {"Cookie", "55"},
                                              {"OrderID", Num(cancelled.orderId)},
                                              {"SetOrderStatus", "0"}}));
        // A reply does not prove that the broker's record has changed. Without these two waits a
        // test could read the broker and the query on different sides of the change and see them
        // disagree.
        ASSERT_TRUE(
            WaitFor(a, changed.localId, [&](const BrokerOrder& order) { return order.qty == 2 * a.lot; }));
        ASSERT_TRUE(
            WaitFor(a, cancelled.localId, [](const BrokerOrder& order) { return order.status == 6; }));
    }

    // The one connection of the test. Unlocking applies to it, so queries on real accounts must go
    // through the same client.
    std::unique_ptr<testsupport::TcpClient> m_client;
};

class TradeQueryAccount : public TradeQueryBroker, public testing::WithParamInterface<AccountCase> {};

// US answers say EnvType 0; the US request names 1 here to show it.
TEST_P(TradeQueryAccount, EveryQueryListsWhatTheBrokerHolds) {
    const AccountCase& a = GetParam();
    // Both real accounts must be unlocked before they trade or answer queries; the simulated one
    // is deliberately run without it.
    if (a.env == 0) UnlockWithPassword(*m_client);
    Trade(a);
    const int env = a.hk ? a.env : 1;
    const int replyEnv = a.hk ? a.env : 0;
    // These checks keep the comparisons below from passing on empty lists. The three orders are
    // the filled, the changed and the cancelled one.
    ASSERT_EQ(Broker().Orders(a.account).size(), 3u);
    ASSERT_FALSE(Broker().Deals(a.account).empty());
    ASSERT_FALSE(Broker().HistoryOrders(a.account).empty());
    ASSERT_FALSE(Broker().HistoryDeals(a.account).empty());

    // The reply and the broker's list are read separately and in no fixed order, as C++ leaves the
    // order of arguments open. They agree because Trade has waited for its changes and the market
    // does not move. Each query has its own cookie, 1 to 6, which the reply must repeat.
    EXPECT_EQ(AskQuery(Protocol(a, 8), QueryBody(Protocol(a, 8), env, 1)),
              ListReply(Protocol(a, 8), replyEnv, 1, Items(Broker().Orders(a.account), [&](const auto& o) {
                            return OrderItem(o, Protocol(a, 8));
                        })));
    EXPECT_EQ(AskQuery(Protocol(a, 10), QueryBody(Protocol(a, 10), env, 2)),
              ListReply(Protocol(a, 10), replyEnv, 2, Items(Broker().Deals(a.account), [&](const auto& d) {
                            return DealItem(d, Protocol(a, 10));
                        })));
    EXPECT_EQ(AskQuery(Protocol(a, 9), QueryBody(Protocol(a, 9), env, 3)),
              ListReply(Protocol(a, 9), replyEnv, 3, Items(Broker().Positions(a.account), PositionItem)));
    // The figures are a single body and not a list, so the expected reply is built with
    // TradeReply.
    EXPECT_EQ(AskQuery(Protocol(a, 7), QueryBody(Protocol(a, 7), env, 4)),
              TradeReply(Protocol(a, 7), 0, "", FiguresBody(Broker().Figures(a.account), replyEnv, 4)));
    EXPECT_EQ(
        AskQuery(Protocol(a, 11), QueryBody(Protocol(a, 11), env, 5)),
        ListReply(Protocol(a, 11), replyEnv, 5, Items(Broker().HistoryOrders(a.account), [&](const auto& o) {
                      return OrderItem(o, Protocol(a, 11));
                  })));
    EXPECT_EQ(
        AskQuery(Protocol(a, 12), QueryBody(Protocol(a, 12), env, 6)),
        ListReply(Protocol(a, 12), replyEnv, 6, Items(Broker().HistoryDeals(a.account), [&](const auto& d) {
                      return DealItem(d, Protocol(a, 12));
                  })));
}

INSTANTIATE_TEST_SUITE_P(Accounts, TradeQueryAccount, testing::Values(kHKReal, kHKSimulated, kUS),
                         [](const auto& info) { return info.param.name; });

// The HK environments are separate accounts: what is traded in one is not listed in the other.
TEST_F(TradeQueryBroker, TheHKEnvironmentsListTheirOwnOrders) {
    // Needed for the queries of environment 0 below; the simulated trades would work without it.
    UnlockWithPassword(*m_client);
    Trade(kHKSimulated);
    EXPECT_EQ(AskQuery(6008, QueryBody(6008, 0, 1)), ListReply(6008, 0, 1, {}));
    EXPECT_EQ(AskQuery(6010, QueryBody(6010, 0, 2)), ListReply(6010, 0, 2, {}));
    const auto simulated = AskQuery(6008, QueryBody(6008, 1, 3));
    ASSERT_TRUE(simulated);
    // The key appears once per listed order, so counting it counts the items.
    EXPECT_EQ(e2e::CountOf(*simulated, R"("OrderID":")"), 3u);
}

class TradeQueryPushes : public TradeQueryBroker, public testing::WithParamInterface<AccountCase> {};

// What the pushes of a filled buy said is what the order and deal queries then list, and its deal shows in
// the cash and in the day's bought quantity of the position.
TEST_P(TradeQueryPushes, AFilledBuyShowsAlikeInItsPushesAndEveryQuery) {
    const AccountCase& a = GetParam();
    // Unconditional, because both accounts of this suite are real ones.
    UnlockWithPassword(*m_client);
    // Figures and positions are read before the buy so that the test can compare differences; the
    // account need not start empty.
    const std::string figuresBefore =
        AskQuery(Protocol(a, 7), QueryBody(Protocol(a, 7), a.env, 1)).value_or("");
    const std::string positionsBefore =
        AskQuery(Protocol(a, 9), QueryBody(Protocol(a, 9), a.env, 2)).value_or("");
    // The subscription is confirmed before the order goes out, otherwise the first pushes could be
    // missed.
    ASSERT_TRUE(AskQuery(Protocol(a, 100), {{"Cookie", "3"},
                                            {"EnvType", Num(a.env)},
                                            {"OrderID", ""},
                                            {"SubOrder", "1"},
                                            {"SubDeal", "1"},
                                            {"FirstPush", "0"}}));
    // Sent without waiting for the reply, since the pushes may overtake it. The loop below
    // collects all three kinds of message itself.
    m_client->Send(TradeRequest(Protocol(a, 3), PlaceFields(a, 4, a.filledPrice, a.lot)));

    // The placement's reply, the order's last state and its deal, in whatever order they come.
    const std::string placeMark = R"("Protocol":")" + Num(Protocol(a, 3)) + "\"";
    const std::string orderMark = R"("Protocol":")" + Num(Protocol(a, 200)) + "\"";
    const std::string dealMark = R"("Protocol":")" + Num(Protocol(a, 201)) + "\"";
    std::string placeReply;
    std::string orderPush;
    std::string dealPush;
    // Later order pushes replace earlier ones until one says status 3, so an order first reported
    // as waiting and then as filled ends with the filled text. The loop goes on until the deal and
    // the placement's reply are there too.
    while (ValueOf(orderPush, "Status") != "3" || dealPush.empty() || placeReply.empty()) {
        const auto message = m_client->ReadMessage();
        // Ends the test when nothing more arrives; otherwise the loop would never finish.
        ASSERT_TRUE(message) << "replies or pushes missing";
        if (message->find(placeMark) != std::string::npos) placeReply = *message;
        if (message->find(orderMark) != std::string::npos) orderPush = *message;
        if (message->find(dealMark) != std::string::npos) dealPush = *message;
    }
    EXPECT_EQ(ValueOf(placeReply, "ErrCode"), "0") << placeReply;
    // The test has placed a single order, so the last one is its own.
    const BrokerOrder order = Broker().Orders(a.account).back();
    const std::vector<BrokerDeal> deals = Broker().Deals(a.account);
    ASSERT_EQ(deals.size(), 1u);
    const BrokerDeal& deal = deals[0];
    // Whole texts are compared, so an extra, missing or differently formatted field in a push
    // fails as well.
    EXPECT_EQ(orderPush, e2e::PushText(Protocol(a, 200), e2e::OrderPushBody(order, a.env, a.hk)));
    EXPECT_EQ(dealPush, e2e::PushText(Protocol(a, 201), e2e::DealPushBody(deal, a.env, a.hk)));
    EXPECT_EQ(AskQuery(Protocol(a, 8), QueryBody(Protocol(a, 8), a.env, 5)),
              ListReply(Protocol(a, 8), a.env, 5, {OrderItem(order, Protocol(a, 8))}));
    EXPECT_EQ(AskQuery(Protocol(a, 10), QueryBody(Protocol(a, 10), a.env, 6)),
              ListReply(Protocol(a, 10), a.env, 6, {DealItem(deal, Protocol(a, 10))}));

    const std::string figuresAfter =
        AskQuery(Protocol(a, 7), QueryBody(Protocol(a, 7), a.env, 7)).value_or("");
    EXPECT_EQ(figuresAfter,
              TradeReply(Protocol(a, 7), 0, "", FiguresBody(Broker().Figures(a.account), a.env, 7)));
    // The cash must fall by exactly the deal's value, with no fee: 100 shares at 350000 would
    // lower it by 35000000.
    EXPECT_EQ(NumberOf(figuresBefore, "XJJY") - NumberOf(figuresAfter, "XJJY"), deal.price * deal.qty);
    const std::string positionsAfter =
        AskQuery(Protocol(a, 9), QueryBody(Protocol(a, 9), a.env, 8)).value_or("");
    EXPECT_EQ(positionsAfter,
              ListReply(Protocol(a, 9), a.env, 8, Items(Broker().Positions(a.account), PositionItem)));
    // Anchors the search at the traded stock, as the account may hold others. NumberOf then takes
    // the next Today_BuyQty, which relies on StockCode coming before it within an item.
    const std::string held = R"("StockCode":")" + a.code + "\"";
    // If the stock was not held before, the first number is 0 and the difference is still the
    // deal's quantity.
    EXPECT_EQ(
        NumberOf(positionsAfter, "Today_BuyQty", held) - NumberOf(positionsBefore, "Today_BuyQty", held),
        deal.qty);
}

INSTANTIATE_TEST_SUITE_P(Accounts, TradeQueryPushes, testing::Values(kHKReal, kUS),
                         [](const auto& info) { return info.param.name; });

// The filters over the broker's own lists: the order just placed by its id, by status and by code.
TEST_F(TradeQueryBroker, TheFiltersSelectFromTheBrokersLists) {
    Trade(kHKSimulated);
    const std::vector<BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
    // Applies a condition to the snapshot above and keeps the broker's order, which gives the list
    // the server's own filter should produce.
    const auto only = [&](const std::function<bool(const BrokerOrder&)>& wanted) {
        std::vector<Fields> items;
        for (const BrokerOrder& order : orders)
            if (wanted(order)) items.push_back(OrderItem(order, 6008));
        return items;
    };
    EXPECT_EQ(
        AskQuery(6008, With(QueryBody(6008, 1, 1), {{"OrderID", Num(orders[1].orderId)}})),
        ListReply(6008, 1, 1, only([&](const BrokerOrder& o) { return o.orderId == orders[1].orderId; })));
    // The blank after the comma is part of the test: both statuses must still be recognised. The
    // filled and the cancelled order match, the changed one still waits and is left out.
    EXPECT_EQ(
        AskQuery(6008, With(QueryBody(6008, 1, 2), {{"StatusFilterStr", "3, 6"}})),
        ListReply(6008, 1, 2, only([](const BrokerOrder& o) { return o.status == 3 || o.status == 6; })));
    // A code without orders gives a normal reply with an empty list, not an error.
    EXPECT_EQ(AskQuery(6008, With(QueryBody(6008, 1, 3), {{"StockCode", "02800"}})),
              ListReply(6008, 1, 3, {}));
    const std::vector<BrokerPosition> positions = Broker().Positions(hostsim::kHKSimulatedAccount);
    // Expected for a minimum ratio of 0: positions without a valid ratio are left out, and the
    // comparison uses the scaled integer. A ratio of -0.000001 scales to -0.1, rounds to 0 and
    // therefore still counts.
    std::vector<Fields> gains;
    for (const BrokerPosition& position : positions)
        if (position.plRatioValid && Scaled(position.plRatio, 100000.0) >= 0)
            gains.push_back(PositionItem(position));
    EXPECT_EQ(AskQuery(6009, With(QueryBody(6009, 1, 4), {{"PLRatioMin", "0"}})),
              ListReply(6009, 1, 4, gains));
}

// The broker keeps five days before the start; a range of dates selects the days within it.
TEST_F(TradeQueryBroker, HistoryDateRangesReachTheBroker) {
    UnlockWithPassword(*m_client);
    // Asked without extra filters and checked at the end against the full history; the narrower
    // queries in between must not alter it.
    const auto all = AskQuery(6011, QueryBody(6011, 0, 1));
    const auto none = AskQuery(
        6011, With(QueryBody(6011, 0, 2), {{"start_date", "2000-01-01"}, {"end_date", "2000-01-02"}}));
    EXPECT_EQ(none, ListReply(6011, 0, 2, {}));
    // Only a start is given, so the range stays open at the end and takes in every deal the broker
    // keeps.
    EXPECT_EQ(AskQuery(7012, With(QueryBody(7012, 0, 3), {{"start_date", "2000-01-01"}})),
              ListReply(7012, 0, 3, Items(Broker().HistoryDeals(hostsim::kUSRealAccount), [](const auto& d) {
                            return DealItem(d, 7012);
                        })));
    // A text that is no date is refused by the broker with its code 9.
    EXPECT_EQ(AskQuery(6012, With(QueryBody(6012, 0, 4), {{"end_date", "yesterday"}})),
              TradeReply(6012, 404, "参数错误", std::nullopt));
    // The last recorded request is the query just made. Its end text shows that the server passed
    // the word on unchanged and left the judgement to the broker.
    const auto requests = Broker().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().endText, L"yesterday");
    ASSERT_TRUE(all);
    EXPECT_EQ(*all,
              ListReply(6011, 0, 1, Items(Broker().HistoryOrders(hostsim::kHKRealAccount), [](const auto& o) {
                            return OrderItem(o, 6011);
                        })));
}

TEST_F(TradeQueryBroker, TodaysTimeRangeReachesTheBrokerAsGiven) {
    // Gives the account orders of today, so that the empty list for a window in 2000 comes from
    // the time range.
    Trade(kHKSimulated);
    EXPECT_EQ(AskQuery(6008, With(QueryBody(6008, 1, 1), {{"start_time", "2000-01-01 09:30:00"},
                                                          {"end_time", "2000-01-01 16:00:00"}})),
              ListReply(6008, 1, 1, {}));
    const auto requests = Broker().Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().startText, L"2000-01-01 09:30:00");
    EXPECT_EQ(requests.back().endText, L"2000-01-01 16:00:00");
    // Unlike a bad history date, a start time that cannot be read does not lead to an error here:
    // the reply lists all of today's orders.
    EXPECT_EQ(AskQuery(6008, With(QueryBody(6008, 1, 2), {{"start_time", "not a time"}})),
              ListReply(6008, 1, 2, Items(Broker().Orders(hostsim::kHKSimulatedAccount), [](const auto& o) {
                            return OrderItem(o, 6008);
                        })));
}

class TradeQueryRefusingBroker : public TradeQueryBroker {
protected:
    // Replaces the base SetUp without calling it, so the plugin starts once, already refusing.
    void SetUp() override { Start(hostsim::AnswerMode::Refuse); }
};

// The refusing broker refuses the unlock too: only HK simulated trading reaches it (the US refusals are
// tested against scripted services).
TEST_F(TradeQueryRefusingBroker, EveryQueryIsSendFailed) {
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
        if (!query.hk) continue;
        // Adds the query's name to any failure inside the loop.
        SCOPED_TRACE(query.name);
        // An error reply still repeats the environment and cookie of the request, here 1 and 9.
        EXPECT_EQ(AskQuery(query.protocol, QueryBody(query.protocol, 1, 9)),
                  e2e::QueryError(query.protocol, 400, "发送失败", 1, 9));
    }
}

class TradeQuerySilentBroker : public TradeQueryBroker {
protected:
    void SetUp() override { Start(hostsim::AnswerMode::Silent); }
};

// The unlock is a trade request too, so the connection stays locked: only HK simulated trading, which needs
// no unlock, reaches the silent broker (the US time-outs are tested against scripted services). HK positions
// wait 10 s, everything else 8 s.
TEST_F(TradeQuerySilentBroker, EachQueryTimesOutWith502AfterItsOwnTime) {
    // Taken before the first send, so each measured time includes the full wait of its query.
    const auto start = std::chrono::steady_clock::now();
    // All queries go out at once and their waits overlap: the test takes about 10 s, where one
    // after another would take 5 * 8 + 10 = 50 s. The protocol number doubles as the cookie, which
    // ties each reply to its query.
    for (const e2e::QueryProtocol& query : e2e::kQueryProtocols)
        if (query.hk)
            m_client->Send(TradeRequest(query.protocol, QueryBody(query.protocol, 1, query.protocol)));
    std::vector<std::pair<std::string, long long>> arrivals;
    // Must equal the number of HK entries in kQueryProtocols. With a larger count the last read
    // would run out of time, with a smaller one a reply would stay unread.
    for (int i = 0; i < 6; ++i) {
        // Longer than the longest time-out of 10 s, so a reply that comes on time is never given
        // up on.
        const auto reply = m_client->ReadMessage(std::chrono::seconds(12));
        ASSERT_TRUE(reply);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        arrivals.emplace_back(*reply, elapsed);
    }
    // The queries that share the 8 s limit may be answered in any order, so each reply is matched
    // by its full text and not by its position.
    for (const auto& [reply, elapsed] : arrivals) {
        bool known = false;
        for (const e2e::QueryProtocol& query : e2e::kQueryProtocols) {
            if (!query.hk || reply != e2e::QueryError(query.protocol, 502, "协议超时", 1, query.protocol))
                continue;
            known = true;
            // Replies must come after the limit and less than 3 s past it: between 8 and 11 s, or
            // between 10 and 13 s for 6009. The lower bound shows that the server really waited.
            const long long limit = query.protocol == 6009 ? 10000 : 8000;
            EXPECT_GT(elapsed, limit) << query.name;
            EXPECT_LT(elapsed, limit + 3000) << query.name;
        }
        // Fails for a reply that fits none of the queries, such as one with another code or
        // cookie, which the loop above would otherwise pass over.
        EXPECT_TRUE(known) << reply;
    }
    // With its longer wait the positions query must be answered last, although all were sent
    // together.
    EXPECT_EQ(arrivals.back().first, e2e::QueryError(6009, 502, "协议超时", 1, 6009));
}

}  // namespace
