/*
 * Checks what becomes of a new order, from the call through its answer and its server order id to
 * a failure or a fill. A placement is either refused at once without a cookie, or accepted with a
 * cookie that its answer repeats. The order is booked under a local id when it is answered, and
 * gets its server id then or later, which an order update announces. Time moves only when a test
 * advances the fixture's clock or settles it, so a test can stop one millisecond before an event
 * is due and again when it is.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

constexpr std::int64_t kBelowBid = kBid - 2000;  // a buy price that does not reach the ask

// HK orders numbered 300 ms after their placement, as US orders are by default.
BrokerOptions SlowHKServerIds() {
    BrokerOptions options;
    // Counted from the placement, not from the answer: with an answer at 20 ms the order spends
    // 280 ms with just its local id.
    options.hkServerIdMs = 300;
    return options;
}

TEST(BrokerPlacement, AnswersWithALocalIdThenNumbersTheOrderAfterTheServerIdDelay) {
    BrokerFixture f(SlowHKServerIds());  // answers after 20 ms, server ids after 300 ms
    Submitted submitted = f.Buy(kBelowBid, 100);
    ASSERT_TRUE(submitted.accepted);
    EXPECT_TRUE(f.listener.heard.empty());
    EXPECT_TRUE(f.broker->Orders(kHKRealAccount).empty()) << "the order is booked when it is processed";

    f.clock.Advance(20);
    ASSERT_EQ(f.listener.Kinds(), std::vector<std::string>{"place"});
    const Heard& answer = f.listener.heard[0];
    EXPECT_EQ(answer.cookie, submitted.cookie);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.err, BROKER_OK);
    // Copied out because answer refers into the listener's list, which grows as the clock goes on.
    std::int64_t localId = answer.id;
    EXPECT_NE(localId, 0);
    // 0 means that the order has no server id yet. OrderIds leaves such an order out, although
    // Orders already has it.
    EXPECT_EQ(f.broker->ServerOrderId(kHKRealAccount, localId), 0);
    EXPECT_TRUE(f.broker->OrderIds(kHKRealAccount).empty());
    BrokerOrder booked = f.Last();
    EXPECT_EQ(booked.status, BROKER_STATUS_WAITING) << "a new order is working and can be changed";
    EXPECT_EQ(booked.name, L"腾华控股");

    // 20 + 279 is 299 ms after the placement, one short of the delay. The next step of 1 reaches
    // 300.
    f.clock.Advance(279);
    EXPECT_EQ(f.broker->ServerOrderId(kHKRealAccount, localId), 0);
    f.clock.Advance(1);
    std::int64_t orderId = f.broker->ServerOrderId(kHKRealAccount, localId);
    EXPECT_NE(orderId, 0);
    EXPECT_NE(orderId, localId);
    EXPECT_EQ(f.broker->OrderIds(kHKRealAccount), std::vector<std::int64_t>{orderId});
    ASSERT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order"}));
    EXPECT_EQ(f.listener.heard[1].order.orderId, orderId);
    EXPECT_EQ(f.listener.heard[1].order.localId, localId);
    EXPECT_EQ(f.broker->OrderStatus(kHKRealAccount, orderId), BROKER_STATUS_WAITING);
    EXPECT_EQ(f.broker->Order(kHKRealAccount, orderId)->price, kBelowBid);
}

TEST(BrokerPlacement, OrdersPlacedAtDifferentTimesAreEachNumberedTheServerIdDelayAfterTheirOwnPlacement) {
    BrokerFixture f(SlowHKServerIds());  // answers after 20 ms, server ids after 300 ms
    f.Buy(kBelowBid, 100);
    f.Buy(kBelowBid, 200);
    f.clock.Advance(100);
    f.Buy(kBelowBid, 300);
    // Now at 299 ms. The first two orders were placed at 0 and are due at 300, the third was
    // placed at 100 and is due at 400. All three are booked, having been answered at 20 and 120
    // ms.
    f.clock.Advance(199);
    std::vector<BrokerOrder> orders = f.broker->Orders(kHKRealAccount);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(f.broker->OrderIds(kHKRealAccount).size(), 0u);
    f.clock.Advance(1);
    EXPECT_EQ(f.broker->OrderIds(kHKRealAccount).size(), 2u) << "both orders of the first moment";
    f.clock.Advance(99);
    EXPECT_EQ(f.broker->OrderIds(kHKRealAccount).size(), 2u);
    f.clock.Advance(1);
    ASSERT_EQ(f.broker->OrderIds(kHKRealAccount).size(), 3u);
    std::vector<std::int64_t> numbered;
    for (const Heard& update : f.listener.Of("order")) {
        // Each order has a quantity of its own, which tells the updates apart.
        numbered.push_back(update.order.qty);
    }
    EXPECT_EQ(numbered, (std::vector<std::int64_t>{100, 200, 300})) << "in placement order";
}

TEST(BrokerPlacement, AServerIdDelayShorterThanTheAnswerNumbersTheOrderWithItsAnswer) {
    BrokerOptions options;
    options.answerMs = 50;
    // The id is due at once, but there is no booked order to number before the answer at 50 ms. It
    // then comes in the same moment, with the answer heard first.
    options.hkServerIdMs = 0;
    BrokerFixture f(options);
    f.Buy(kBelowBid, 100);
    f.clock.Advance(50);
    EXPECT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order"}));
    EXPECT_NE(f.broker->ServerOrderId(kHKRealAccount, f.listener.heard[0].id), 0);
}

// numberedAtMs is the later of the answer and the market's own delay: 0 against 20 gives 20, and
// 150 against 20 gives 150.
struct ServerIdDelayCase {
    const char* name;
    std::int64_t hkServerIdMs;
    std::int64_t usServerIdMs;
    AccountKey account;
    std::int64_t numberedAtMs;  // after the placement; 20 and less: when it is answered
};

// The answer comes after 20 ms; the broker's defaults are 0 for HK and 300 for US.
const ServerIdDelayCase kServerIdDelays[] = {
    {"HK real trading by default", 0, 300, kHKRealAccount, 20},
    {"HK simulated trading by default", 0, 300, kHKSimulatedAccount, 20},
    {"US by default", 0, 300, kUSRealAccount, 300},
    {"HK with a delay of its own", 300, 300, kHKRealAccount, 300},
    {"HK simulated with a delay of its own", 150, 300, kHKSimulatedAccount, 150},
    {"US with none", 0, 0, kUSRealAccount, 20},
    {"a delay as long as the answer's", 20, 20, kHKRealAccount, 20},
    {"a delay a moment longer than the answer's", 21, 21, kUSRealAccount, 21},
};

TEST(BrokerPlacement, AnOrderHasItsServerIdWhenItsMarketsDelayIsDueAndAtTheLatestWhenItIsAnswered) {
    for (const ServerIdDelayCase& c : kServerIdDelays) {
        SCOPED_TRACE(c.name);
        BrokerOptions options;
        // Both delays are set for every row, so the rows that stand for the defaults have to spell
        // them out.
        options.hkServerIdMs = c.hkServerIdMs;
        options.usServerIdMs = c.usServerIdMs;
        BrokerFixture f(options);
        const bool hk = c.account.market == TradeMarket::HK;
        // Neither price reaches the ask, so no fill adds updates to the one that announces the id.
        // HK needs a whole lot of 100 where the US account can buy a single share.
        ASSERT_TRUE(f.Buy(hk ? kBelowBid : kUsBid - 1000, hk ? 100 : 1, c.account).accepted);
        f.clock.Advance(20);
        ASSERT_EQ(f.listener.Of("place").size(), 1u);
        // A copy, so that it does not depend on how long the list returned by Of lives.
        const Heard answer = f.listener.Of("place")[0];
        // When the id comes with the answer, the host can already look it up while it handles that
        // answer, even though the order update is heard afterwards.
        const bool atAnswer = c.numberedAtMs <= 20;
        EXPECT_EQ(answer.orderIdAtAnswer != 0, atAnswer) << "the id as the host reads it at the answer";
        if (!atAnswer) {
            EXPECT_TRUE(f.listener.Of("order").empty());
            // Runs to the last millisecond before the id is due: 300 gives an advance of 279 and
            // 21 gives 0. The single step below then has to bring the id.
            f.clock.Advance(c.numberedAtMs - 20 - 1);
            EXPECT_EQ(f.broker->ServerOrderId(c.account, answer.id), 0);
            f.clock.Advance(1);
        }
        const std::int64_t orderId = f.broker->ServerOrderId(c.account, answer.id);
        EXPECT_NE(orderId, 0);
        // An id seen at the answer must be the final one, the same that a later lookup gives.
        EXPECT_EQ(answer.orderIdAtAnswer, atAnswer ? orderId : 0);
        ASSERT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order"}));
        EXPECT_EQ(f.listener.heard[1].order.orderId, orderId);
        EXPECT_EQ(f.listener.heard[1].account, c.account);
    }
}

// Each market keeps its own queue of orders waiting for their ids, each in placement order.
TEST(BrokerPlacement, OrdersOfMarketsWithDifferentDelaysAreEachNumberedTheirMarketsDelayAfterTheirPlacement) {
    BrokerOptions options;
    options.hkServerIdMs = 500;
    options.usServerIdMs = 300;
    BrokerFixture f(options);
    f.Buy(kBelowBid, 100);                    // HK, numbered at 500
    f.Buy(kUsBid - 1000, 1, kUSRealAccount);  // US, at 300
    f.clock.Advance(100);
    f.Buy(kBelowBid, 200, kHKSimulatedAccount);  // HK, at 600
    f.Buy(kUsBid - 1000, 2, kUSRealAccount);     // US, at 400
    // Gathers the updates afresh at each call. The quantities 1, 2, 100 and 200 stand for the four
    // orders, in the order in which their ids are due.
    const auto numbered = [&] {
        std::vector<std::int64_t> qtys;
        for (const Heard& update : f.listener.Of("order")) qtys.push_back(update.order.qty);
        return qtys;
    };
    // Now at 299 ms. The HK order was placed first but is not due before 500, and must not hold
    // back the US order due at 300.
    f.clock.Advance(199);
    EXPECT_TRUE(numbered().empty());
    f.clock.Advance(1);
    EXPECT_EQ(numbered(), (std::vector<std::int64_t>{1}));
    f.clock.Advance(100);
    EXPECT_EQ(numbered(), (std::vector<std::int64_t>{1, 2}));
    f.clock.Advance(99);
    EXPECT_EQ(numbered(), (std::vector<std::int64_t>{1, 2}));
    f.clock.Advance(1);
    EXPECT_EQ(numbered(), (std::vector<std::int64_t>{1, 2, 100}));
    // Now at 600 ms: the order of the simulated account has the same HK delay as real trading,
    // counted from its own placement at 100.
    f.clock.Advance(100);
    EXPECT_EQ(numbered(), (std::vector<std::int64_t>{1, 2, 100, 200}));
}

// Local ids are numbered across the accounts and server ids within each: every id is looked up only in the
// account that holds it.
TEST(BrokerPlacement, EachAccountFindsItsOwnOrdersByLocalAndServerIdAndNoOtherAccounts) {
    // The accounts alternate, so consecutive local ids belong to different accounts and a lookup
    // that ignored the account would be noticed.
    const std::vector<AccountKey> placedIn = {kHKRealAccount,      kUSRealAccount, kHKSimulatedAccount,
                                              kHKRealAccount,      kUSRealAccount, kUSRealAccount,
                                              kHKSimulatedAccount, kHKRealAccount};
    const std::vector<AccountKey> accounts = {kHKRealAccount, kHKSimulatedAccount, kUSRealAccount};
    BrokerFixture f;
    for (AccountKey account : placedIn) {
        f.Buy(account.market == TradeMarket::HK ? kBelowBid : kUsBid - 1000,
              account.market == TradeMarket::HK ? 100 : 1, account);
    }
    f.Settle();
    std::vector<Heard> answers = f.listener.Of("place");
    // The answers come in placement order, so answers[i] belongs to placedIn[i]. The sizes have to
    // agree before the loop indexes both.
    ASSERT_EQ(answers.size(), placedIn.size());
    std::set<std::int64_t> orderIds;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE("placement " + std::to_string(i));
        const std::int64_t localId = answers[i].id;
        for (AccountKey account : accounts) {
            const std::int64_t orderId = f.broker->ServerOrderId(account, localId);
            // In an account that does not hold it, a local id gives the same 0 as an order that is
            // not numbered yet.
            if (account != placedIn[i]) {
                EXPECT_EQ(orderId, 0);
                continue;
            }
            ASSERT_NE(orderId, 0);
            // insert reports false for a number already in the set, so server ids may not repeat
            // across the accounts either.
            EXPECT_TRUE(orderIds.insert(orderId).second);
            std::optional<BrokerOrder> order = f.broker->Order(account, orderId);
            ASSERT_TRUE(order.has_value());
            EXPECT_EQ(order->localId, localId);
            for (AccountKey other : accounts) {
                if (other != account) {
                    EXPECT_FALSE(f.broker->Order(other, orderId).has_value());
                }
            }
        }
    }
    // Ids that belong to no order are answered quietly, with 0 for a local id and an empty result
    // for a server id.
    EXPECT_EQ(f.broker->ServerOrderId(kHKRealAccount, 0), 0);
    EXPECT_EQ(f.broker->ServerOrderId(kHKRealAccount, -1), 0);
    EXPECT_EQ(f.broker->ServerOrderId(kHKRealAccount, answers.back().id + 1), 0);
    EXPECT_FALSE(f.broker->Order(kHKRealAccount, 0).has_value());
    // rbegin gives the highest server id handed out. The set cannot be empty here, as the loop has
    // asserted and stored an id for each placement.
    EXPECT_FALSE(f.broker->Order(kHKRealAccount, *orderIds.rbegin() + 1000).has_value());
}

struct RefusalCase {
    const char* name;
    AccountKey account;
    const wchar_t* code;
    std::int64_t qty;
    int refusal;
};

// What is refused at the call: a code is looked up in the account's own market, so 00700 is good
// for HK and unknown for US, and the account and the quantity have to be valid.
const RefusalCase kRefusals[] = {
    {"a code the market does not have", kHKRealAccount, L"99999", 100, BROKER_REFUSED_UNKNOWN_CODE},
    {"a US code in the HK account", kHKRealAccount, L"QLTX", 100, BROKER_REFUSED_UNKNOWN_CODE},
    {"an HK code in the US account", kUSRealAccount, L"00700", 100, BROKER_REFUSED_UNKNOWN_CODE},
    {"an environment the HK broker does not have", AccountKey{TradeMarket::HK, 2}, L"00700", 100,
     BROKER_REFUSED_BAD_PARAM},
    {"a US account of simulated trading", AccountKey{TradeMarket::US, 1}, L"QLTX", 100,
     BROKER_REFUSED_BAD_PARAM},
    {"no quantity", kHKRealAccount, L"00700", 0, BROKER_REFUSED_BAD_PARAM},
    {"a negative quantity", kHKRealAccount, L"00700", -100, BROKER_REFUSED_BAD_PARAM},
};

TEST(BrokerPlacement, RefusesAtTheCallWhatItCannotTakeAndNeverAnswersIt) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        BrokerFixture f;
        Submitted submitted =
            f.broker->PlaceOrder(c.account, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, c.code, kBelowBid, c.qty);
        EXPECT_FALSE(submitted.accepted);
        EXPECT_EQ(submitted.cookie, 0);
        EXPECT_EQ(submitted.refusal, c.refusal);
        f.Settle();
        EXPECT_TRUE(f.listener.heard.empty());
        // A refused placement still goes into the broker's record of requests, marked as refused.
        ASSERT_EQ(f.broker->Requests().size(), 1u);
        EXPECT_TRUE(f.broker->Requests()[0].refused);
    }
}

struct FailureCase {
    const char* name;
    int type;
    int side;
    const wchar_t* code;
    std::int64_t price;
    std::int64_t qty;
    bool rejectAll;  // --reject-orders
    int err;
};

// These orders are accepted at the call and fail in their answer, each for one departure from a
// good order. A price of 0 belongs here and gets the off-step code, whereas a quantity of 0 is
// already refused at the call.
const FailureCase kFailures[] = {
    {"an order type the broker does not trade", 1, BROKER_SIDE_BUY, L"00700", kBelowBid, 100, false,
     BROKER_ERR_ORDER_TYPE},
    {"an unknown side", BROKER_TYPE_LIMIT, 2, L"00700", kBelowBid, 100, false, BROKER_ERR_ORDER_SIDE},
    {"a price off the step", BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", kBelowBid + 100, 100, false,
     BROKER_ERR_PRICE_OFF_STEP},
    {"a price of 0", BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", 0, 100, false, BROKER_ERR_PRICE_OFF_STEP},
    {"a quantity that is no whole lot", BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", kBelowBid, 150, false,
     BROKER_ERR_NOT_A_LOT},
    {"a buy beyond the buying power", BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", kBelowBid, 100 * 100000,
     false, BROKER_ERR_NO_BUYING_POWER},
    {"a sell of shares the account does not hold", BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, L"00700", kAsk,
     100 * 100000, false, BROKER_ERR_NO_POSITION},
    {"any order when every placement is rejected", BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", kBelowBid,
     100, true, BROKER_ERR_REJECTED},
};

TEST(BrokerPlacement, FailsWhatABrokerWouldNotTakeWithItsCodeAndKeepsTheFailedOrder) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        BrokerOptions options;
        options.rejectOrders = c.rejectAll;
        BrokerFixture f(options);
        AccountFigures before = f.broker->Figures(kHKRealAccount);
        ASSERT_TRUE(f.broker->PlaceOrder(kHKRealAccount, c.type, c.side, c.code, c.price, c.qty).accepted);
        f.Settle();
        // The failure is told twice: the answer carries result -1 and the code, and the order
        // update then shows the failed order with the same code and a server id.
        ASSERT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order"}));
        EXPECT_EQ(f.listener.heard[0].result, -1);
        EXPECT_EQ(f.listener.heard[0].err, c.err);
        EXPECT_NE(f.listener.heard[0].id, 0) << "a failed order still has its local id";
        BrokerOrder failed = f.listener.heard[1].order;
        EXPECT_EQ(failed.status, BROKER_STATUS_FAILED);
        EXPECT_EQ(failed.errCode, c.err);
        EXPECT_NE(failed.orderId, 0);
        EXPECT_EQ(f.broker->Figures(kHKRealAccount).frozen, before.frozen) << "a failed order holds no cash";
        EXPECT_TRUE(f.broker->Deals(kHKRealAccount).empty());
    }
}

TEST(BrokerPlacement, CookiesAreFreshAndNeverZeroAcrossEveryKindOfRequest) {
    BrokerFixture f;
    std::set<int> cookies;
    // No time passes between these calls, so all six requests are pending together, and their
    // cookies are what tells the answers apart.
    std::vector<Submitted> submitted = {
        f.broker->Unlock(L"123456", L""),           f.Buy(kBelowBid, 100),
        f.Buy(kBelowBid, 100, kHKSimulatedAccount), f.Buy(kUsBid, 10, kUSRealAccount),
        f.broker->QueryAccount(kHKRealAccount),     f.broker->QueryDeals(kUSRealAccount),
    };
    for (const Submitted& one : submitted) {
        ASSERT_TRUE(one.accepted);
        EXPECT_NE(one.cookie, 0);
        cookies.insert(one.cookie);
    }
    // A set drops repeats, so equal sizes mean that no cookie was given out twice.
    EXPECT_EQ(cookies.size(), submitted.size());
}

TEST(BrokerPlacement, ASilentBrokerTakesOrdersAndDoesNothingWithThem) {
    BrokerOptions options;
    options.answers = AnswerMode::Silent;
    BrokerFixture f(options);
    EXPECT_TRUE(f.Buy(kAsk, 100).accepted);
    // Far beyond the 20 ms of an answer and the 300 ms of a US server id. Even a buy at the ask is
    // neither booked nor filled, because booking goes with the answer.
    f.clock.Advance(60000);
    EXPECT_TRUE(f.listener.heard.empty());
    EXPECT_TRUE(f.broker->Orders(kHKRealAccount).empty());
}

TEST(BrokerPlacement, ARefusingBrokerRefusesEveryRequestWithoutACode) {
    BrokerOptions options;
    options.answers = AnswerMode::Refuse;
    BrokerFixture f(options);
    // This mode refuses before it looks at the arguments: order id 1 does not exist and "bad" is
    // no date, yet they get the same refusal as the good placement.
    std::vector<Submitted> submitted = {
        f.Buy(kAsk, 100),
        f.broker->ChangeOrder(kHKRealAccount, 1, kAsk, 100),
        f.broker->SetOrderStatus(kHKRealAccount, 1, BROKER_OP_CANCEL),
        f.broker->QueryOrders(kHKRealAccount, L"", L""),
        f.broker->QueryHistoryDeals(kUSRealAccount, L"bad", L""),
    };
    for (const Submitted& one : submitted) {
        EXPECT_FALSE(one.accepted);
        EXPECT_EQ(one.refusal, BROKER_REFUSED_NO_CODE);
    }
    f.clock.Advance(60000);
    EXPECT_TRUE(f.listener.heard.empty());
}

TEST(BrokerPlacement, AnswersStillDueWhenTheBrokerGoesAreDropped) {
    BrokerFixture f;
    f.Buy(kAsk, 100);
    // The pending answer was scheduled on the clock, which outlives the broker, so its task has to
    // notice that the broker is gone. The listener outlives it too and can show that nothing was
    // delivered.
    f.broker.reset();
    EXPECT_GT(f.clock.Advance(1000), 0) << "its tasks still ran, and did nothing";
    EXPECT_TRUE(f.listener.heard.empty());
}

TEST(BrokerPlacement, TheServerTimeIsTheWallClockOfTheStartPlusTheClock) {
    BrokerOptions options;
    options.startUnixMs = 1700000000500;
    BrokerFixture f(options);
    // Whole seconds, rounded down: 1700000000500 ms gives 1700000000, and 500 ms later the sum is
    // exactly 1700000001000 ms.
    EXPECT_EQ(f.broker->ServerTime(), 1700000000);
    f.clock.Advance(500);
    EXPECT_EQ(f.broker->ServerTime(), 1700000001);
    f.Buy(kBelowBid, 100);
    f.clock.Advance(2000);
    // The order is placed at 1700000001000 ms and its times stay in that second, although the
    // clock has gone on to 1700000003000 ms by the time they are read.
    EXPECT_EQ(f.Last().submittedTime, 1700000001);
    EXPECT_EQ(f.Last().updatedTime, 1700000001) << "numbered at 1.3 s";
}

}  // namespace
}  // namespace brokertest

namespace brokertest {
namespace {

// keepRequests governs just the record that Requests returns. The order itself is still booked
// and, being a buy at the ask, filled.
TEST(BrokerPlacement, ABrokerThatKeepsNoRequestsStillServesThem) {
    BrokerOptions options;
    options.keepRequests = false;
    BrokerFixture f(options);
    EXPECT_TRUE(f.Buy(kAsk, 100).accepted);
    f.Settle();
    EXPECT_TRUE(f.broker->Requests().empty());
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
}

}  // namespace
}  // namespace brokertest
