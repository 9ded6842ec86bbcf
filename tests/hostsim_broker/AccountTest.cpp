/*
 * Drives a simulated broker through BrokerFixture and checks what its accounts hold: cash figures,
 * positions, orders, deals and history. An account key, made of market and environment, goes with
 * each account query, and activity under one key must stay invisible under the others. Orders are
 * placed with Buy, and Settle must run before their results are read. Tests that use a broker
 * build their own fixture, so no orders carry over between them.
 */
#include <gtest/gtest.h>

#include <set>

#include "BrokerFixture.h"
#include "hostsim/broker/AccountSeed.h"

namespace brokertest {
namespace {

const AccountKey kAccounts[] = {kHKRealAccount, kHKSimulatedAccount, kUSRealAccount};

TEST(BrokerAccounts, EachAccountStartsWithCashAndThreeHoldingsOfItsOwnMarket) {
    BrokerFixture f;
    for (AccountKey account : kAccounts) {
        SCOPED_TRACE(account.market == TradeMarket::HK ? "HK env " + std::to_string(account.env) : "US");
        AccountFigures figures = f.broker->Figures(account);
        EXPECT_GT(figures.cash, 0);
        EXPECT_EQ(figures.frozen, 0);
        EXPECT_EQ(figures.buyingPower, figures.cash);
        EXPECT_EQ(figures.totalAssets, figures.cash + figures.marketValue);
        std::vector<BrokerPosition> positions = f.broker->Positions(account);
        ASSERT_EQ(positions.size(), 3u);
        std::int64_t marketValue = 0;
        for (const BrokerPosition& position : positions) {
            const SimStock* stock =
                f.universe.FindByCode(account.market == TradeMarket::HK ? 1 : 2, position.code);
            ASSERT_NE(stock, nullptr);
            EXPECT_EQ(position.name, stock->name);
            // Holdings are whole lots: with a lot of 400, 800 shares pass and 500 do not.
            EXPECT_EQ(position.qty % stock->lotSize, 0);
            EXPECT_EQ(position.canSellQty, position.qty);
            EXPECT_EQ(position.marketValue, position.qty * position.nominalPrice);
            marketValue += position.marketValue;
        }
        EXPECT_EQ(figures.marketValue, marketValue);
        // One bought cheaper than today's price, one dearer, one of unknown cost.
        EXPECT_TRUE(positions[0].plValueValid && positions[0].plRatioValid && positions[0].costPriceValid);
        // These checks rely on the order in which Positions returns the holdings: gain first, loss
        // second, unknown cost third.
        EXPECT_GT(positions[0].plValue, 0);
        EXPECT_GT(positions[0].plRatio, 0.0);
        EXPECT_LT(positions[1].plValue, 0);
        EXPECT_LT(positions[1].plRatio, 0.0);
        // Without a cost price there is no profit to work out, so both profit flags are off too.
        EXPECT_FALSE(positions[2].costPriceValid);
        EXPECT_FALSE(positions[2].plValueValid);
        EXPECT_FALSE(positions[2].plRatioValid);
    }
}

TEST(BrokerAccounts, TheThreeAccountsAreKeptApart) {
    BrokerFixture f;
    // Taken before the trade, so that the comparisons after Settle can show a change in either
    // idle account.
    AccountFigures simulated = f.broker->Figures(kHKSimulatedAccount);
    AccountFigures us = f.broker->Figures(kUSRealAccount);
    f.Buy(kAsk, 100, kHKRealAccount);
    f.Settle();
    std::int64_t orderId = f.Last(kHKRealAccount).orderId;
    EXPECT_EQ(f.broker->Figures(kHKSimulatedAccount), simulated);
    EXPECT_EQ(f.broker->Figures(kUSRealAccount), us);
    EXPECT_TRUE(f.broker->Orders(kHKSimulatedAccount).empty());
    EXPECT_TRUE(f.broker->Deals(kHKSimulatedAccount).empty());
    EXPECT_FALSE(f.broker->OrderStatus(kHKSimulatedAccount, orderId).has_value());
    EXPECT_FALSE(f.broker->Order(kUSRealAccount, orderId).has_value());
    EXPECT_FALSE(f.broker->OrderDeals(kHKSimulatedAccount, orderId).has_value());
    EXPECT_EQ(f.broker->OrderDeals(kHKRealAccount, orderId)->size(), 1u);

    f.Buy(kAsk, 100, kHKSimulatedAccount);
    f.Settle();
    std::int64_t simulatedId = f.Last(kHKSimulatedAccount).orderId;
    EXPECT_NE(simulatedId, orderId);
    EXPECT_EQ(f.broker->OrderIds(kHKRealAccount), std::vector<std::int64_t>{orderId});
    EXPECT_EQ(f.broker->OrderIds(kHKSimulatedAccount), std::vector<std::int64_t>{simulatedId});
    // The listener hears answers for both accounts, in the order the purchases were settled, so
    // each answer has to carry its account.
    std::vector<Heard> answers = f.listener.Of("place");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].account, kHKRealAccount);
    EXPECT_EQ(answers[1].account, kHKSimulatedAccount);
}

TEST(BrokerAccounts, HKDealsNameACounterpartyAndUSDealsNone) {
    BrokerFixture f;
    f.Buy(kAsk, 100, kHKRealAccount);
    f.Buy(kUsAsk, 10, kUSRealAccount);
    f.Settle();
    EXPECT_NE(f.broker->Deals(kHKRealAccount).at(0).contraBrokerId, 0);
    EXPECT_FALSE(f.broker->Deals(kHKRealAccount).at(0).contraBrokerName.empty());
    EXPECT_EQ(f.broker->Deals(kUSRealAccount).at(0).contraBrokerId, 0);
    EXPECT_TRUE(f.broker->Deals(kUSRealAccount).at(0).contraBrokerName.empty());
}

TEST(BrokerAccounts, HistoryHoldsFiveEarlierTradingDaysOfFilledCancelledAndFailedOrders) {
    BrokerOptions options;
    options.startUnixMs = 1700000000000;  // Wednesday morning in HK, Tuesday afternoon in New York
    BrokerFixture f(options);
    for (AccountKey account : kAccounts) {
        std::vector<BrokerOrder> orders = f.broker->HistoryOrders(account);
        ASSERT_EQ(orders.size(), 3u * kHistoryDays);
        std::set<std::int64_t> days;
        std::set<int> statuses;
        for (const BrokerOrder& order : orders) {
            days.insert(MarketDayOf(account.market, order.submittedTime));
            statuses.insert(order.status);
            // submittedTime is in seconds while startUnixMs is in milliseconds, so 1700000000000
            // becomes 1700000000 here.
            EXPECT_LT(order.submittedTime, 1700000000);
            EXPECT_EQ(order.localId, 0);
        }
        EXPECT_EQ(days.size(), static_cast<std::size_t>(kHistoryDays));
        // MarketDayOf gives a day number in the market's own time zone. The start is a Wednesday
        // in HK and a Tuesday in New York, so one less is a weekday in both; a Monday start would
        // make it a Sunday.
        EXPECT_EQ(days.count(MarketDayOf(account.market, 1700000000) - 1), 1u)
            << "yesterday was a trading day";
        EXPECT_EQ(statuses,
                  (std::set<int>{BROKER_STATUS_FILLED, BROKER_STATUS_FAILED, BROKER_STATUS_CANCELLED}));
        // Dealt shares are summed over orders of all three statuses and compared with the deals as
        // account totals, not order by order.
        std::int64_t dealt = 0;
        for (const BrokerOrder& order : orders) {
            dealt += order.dealtQty;
        }
        std::int64_t dealQty = 0;
        for (const BrokerDeal& deal : f.broker->HistoryDeals(account)) {
            dealQty += deal.qty;
        }
        EXPECT_EQ(dealQty, dealt) << "every dealt share has its deal";
    }
}

struct Journey {
    std::vector<BrokerOrder> orders;
    std::vector<BrokerDeal> deals;
    AccountFigures figures;
    std::vector<BrokerPosition> positions;
    std::vector<BrokerOrder> history;
};

// Runs one fixed script, so that the seed is the sole difference between runs: a purchase at the
// ask, one at the bid, a market move, then a cancel request for the last order. Settle runs again
// after that request, before the snapshot is taken.
Journey Travel(std::uint64_t seed) {
    BrokerOptions options;
    options.seed = seed;
    BrokerFixture f(options);
    f.Buy(kAsk, 2500);
    f.Buy(kBid, 100);
    f.Settle();
    f.broker->OnMarketMoved();
    f.broker->SetOrderStatus(kHKRealAccount, f.Last().orderId, BROKER_OP_CANCEL);
    f.Settle();
    // The values must follow Journey's field order. orders and history have the same type, so
    // swapping them would still compile.
    return {f.broker->Orders(kHKRealAccount), f.broker->Deals(kHKRealAccount),
            f.broker->Figures(kHKRealAccount), f.broker->Positions(kHKRealAccount),
            f.broker->HistoryOrders(kHKRealAccount)};
}

TEST(BrokerAccounts, TheSameSeedGivesTheSameBrokerAndAnotherSeedAnother) {
    Journey first = Travel(7);
    Journey again = Travel(7);
    Journey other = Travel(8);
    // The two runs use separate brokers, so a value taken from the wall clock or an unseeded
    // random source could make these comparisons fail.
    EXPECT_EQ(first.orders, again.orders);
    EXPECT_EQ(first.deals, again.deals);
    EXPECT_EQ(first.figures, again.figures);
    EXPECT_EQ(first.positions, again.positions);
    EXPECT_EQ(first.history, again.history);
    EXPECT_NE(first.figures.cash, other.figures.cash);
    EXPECT_NE(first.history, other.history);
}

TEST(BrokerAccounts, EveryErrorCodeHasItsTextAndNothingElseHasOne) {
    std::set<int> codes;
    for (const BrokerErrorEntry& entry : kBrokerErrors) {
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code;
        EXPECT_LT(entry.code, 65536) << "the HK answers carry 16 bits";
        ASSERT_NE(BrokerErrorText(entry.code), nullptr);
        EXPECT_STREQ(BrokerErrorText(entry.code), entry.text);
    }
    EXPECT_EQ(BrokerErrorText(0), nullptr);
    EXPECT_EQ(BrokerErrorText(1), nullptr);
    // Adding 2^32 leaves the low 32 bits unchanged, so a lookup that cut the code to 32 bits would
    // find the wrong-password text. A null here shows that the upper bits count too.
    EXPECT_EQ(BrokerErrorText(std::int64_t{BROKER_ERR_WRONG_PASSWORD} + (std::int64_t{1} << 32)), nullptr);
}

}  // namespace
}  // namespace brokertest
