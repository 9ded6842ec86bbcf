#include <gtest/gtest.h>

#include <algorithm>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

struct FillCase {
    const char* name;
    FillMode mode;
    int side;
    std::int64_t price;
    std::int64_t lots;
    std::vector<std::int64_t> dealLots;  // at the order's first look at the market
    std::int64_t dealPrice;
    int status;
};

// The stock is quoted 350.000 / 350.200 and a deal takes at most ten lots. Buys are of 00700, sells of the
// first stock the account holds.
const FillCase kFillCases[] = {
    {"cross: a buy at the ask fills at the ask",
     FillMode::Cross,
     BROKER_SIDE_BUY,
     kAsk,
     1,
     {1},
     kAsk,
     BROKER_STATUS_FILLED},
    {"cross: a buy above the ask fills at the ask",
     FillMode::Cross,
     BROKER_SIDE_BUY,
     kAsk + 1000,
     1,
     {1},
     kAsk,
     BROKER_STATUS_FILLED},
    {"cross: a buy below the ask waits",
     FillMode::Cross,
     BROKER_SIDE_BUY,
     kBid,
     1,
     {},
     0,
     BROKER_STATUS_WAITING},
    {"cross: a sell at the bid fills at the bid",
     FillMode::Cross,
     BROKER_SIDE_SELL,
     kBid,
     1,
     {1},
     kBid,
     BROKER_STATUS_FILLED},
    {"cross: a sell below the bid gets the bid",
     FillMode::Cross,
     BROKER_SIDE_SELL,
     kBid - 1000,
     1,
     {1},
     kBid,
     BROKER_STATUS_FILLED},
    {"cross: a sell above the bid waits",
     FillMode::Cross,
     BROKER_SIDE_SELL,
     kAsk,
     1,
     {},
     0,
     BROKER_STATUS_WAITING},
    {"cross: a large order takes one slice per look",
     FillMode::Cross,
     BROKER_SIDE_BUY,
     kAsk,
     25,
     {10},
     kAsk,
     BROKER_STATUS_PART_FILLED},
    {"all: a buy below the ask fills at its own price",
     FillMode::All,
     BROKER_SIDE_BUY,
     kBid,
     1,
     {1},
     kBid,
     BROKER_STATUS_FILLED},
    {"all: a buy above the ask still gets the ask",
     FillMode::All,
     BROKER_SIDE_BUY,
     kAsk + 1000,
     1,
     {1},
     kAsk,
     BROKER_STATUS_FILLED},
    {"all: a sell above the bid fills at its own price",
     FillMode::All,
     BROKER_SIDE_SELL,
     kAsk,
     1,
     {1},
     kAsk,
     BROKER_STATUS_FILLED},
    {"all: a large order fills completely in slices",
     FillMode::All,
     BROKER_SIDE_BUY,
     kBid,
     25,
     {10, 10, 5},
     kBid,
     BROKER_STATUS_FILLED},
    {"none: a crossing buy never fills",
     FillMode::None,
     BROKER_SIDE_BUY,
     kAsk,
     1,
     {},
     0,
     BROKER_STATUS_WAITING},
    {"none: a crossing sell never fills",
     FillMode::None,
     BROKER_SIDE_SELL,
     kBid,
     1,
     {},
     0,
     BROKER_STATUS_WAITING},
};

// The first stock the account holds, quoted like 00700.
const SimStock& HeldStock(BrokerFixture& f) {
    const SimStock& stock = *f.universe.FindByCode(1, f.broker->Positions(kHKRealAccount).at(0).code);
    f.market.Set(1, stock.code, kBid, kAsk);
    return stock;
}

TEST(BrokerFills, OrdersFillAgainstTheMarketAsTheFillModeSays) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        BrokerOptions options;
        options.fill = c.mode;
        BrokerFixture f(options);
        const SimStock& stock =
            c.side == BROKER_SIDE_BUY ? *f.universe.FindByCode(1, L"00700") : HeldStock(f);
        f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, c.side, stock.code, c.price,
                             c.lots * stock.lotSize);
        f.Settle();
        std::vector<Heard> deals = f.listener.Of("deal");
        ASSERT_EQ(deals.size(), c.dealLots.size());
        for (std::size_t i = 0; i < deals.size(); ++i) {
            EXPECT_EQ(deals[i].deal.qty, c.dealLots[i] * stock.lotSize);
            EXPECT_EQ(deals[i].deal.price, c.dealPrice);
            EXPECT_EQ(deals[i].deal.orderId, f.Last().orderId);
            EXPECT_EQ(deals[i].deal.side, c.side);
            EXPECT_EQ(deals[i].deal.code, stock.code);
        }
        EXPECT_EQ(f.Last().status, c.status);
        EXPECT_EQ(f.Last().dealtQty, [&] {
            std::int64_t lots = 0;
            for (std::int64_t one : c.dealLots) lots += one;
            return lots * stock.lotSize;
        }());
    }
}

TEST(BrokerFills, AnOrderTradesOnlyOnceItHasItsServerId) {
    BrokerOptions options;
    options.fill = FillMode::All;
    BrokerFixture f(options);
    f.Buy(kBid, 100);
    f.clock.Advance(299);
    EXPECT_EQ(f.listener.Kinds(), std::vector<std::string>{"place"});
    EXPECT_EQ(f.Last().dealtQty, 0);
    f.clock.Advance(1);
    EXPECT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order", "order", "deal"}));
    EXPECT_EQ(f.listener.heard[1].order.status, BROKER_STATUS_WAITING);
    EXPECT_EQ(f.listener.heard[2].order.status, BROKER_STATUS_FILLED);
}

TEST(BrokerFills, EachMarketMoveTakesAnotherSliceUntilTheOrderIsFilled) {
    BrokerFixture f;
    f.Buy(kAsk, 2500);
    f.Settle();
    EXPECT_EQ(f.Last().dealtQty, 1000);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2000);
    EXPECT_EQ(f.Last().status, BROKER_STATUS_PART_FILLED);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2500);
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    std::size_t heard = f.listener.heard.size();
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.listener.heard.size(), heard) << "a filled order is not looked at again";
    std::vector<std::string> expected = {"place", "order", "order", "deal", "order", "deal", "order", "deal"};
    EXPECT_EQ(f.listener.Kinds(), expected);
}

TEST(BrokerFills, AWaitingOrderFillsWhenTheMarketComesToIt) {
    BrokerFixture f;
    f.Buy(kBid, 100);
    f.Settle();
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_WAITING);
    f.market.Set(1, L"00700", kBid - 200, kBid);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    EXPECT_EQ(f.broker->Deals(kHKRealAccount).back().price, kBid);
}

TEST(BrokerFills, WithoutAMarketQuoteTheUniverseBasePriceIsTheAsk) {
    BrokerFixture f;
    // 00005 has no quote of the test market: its base price 60.500 is the bid, one step (0.050) above the
    // ask.
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00005", 60550, 400);
    f.Settle();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    EXPECT_EQ(f.broker->Deals(kHKRealAccount).back().price, 60550);
}

TEST(BrokerFills, DealsAreBookedInCashHoldingsAndTheOrder) {
    BrokerFixture f;
    AccountFigures before = f.broker->Figures(kHKRealAccount);
    f.Buy(kAsk + 1000, 1200);  // holds 351.200 a share, pays the ask of 350.200
    f.clock.Advance(20);
    EXPECT_EQ(f.broker->Figures(kHKRealAccount).frozen - before.frozen, (kAsk + 1000) * 1200);
    EXPECT_EQ(f.broker->Figures(kHKRealAccount).buyingPower, before.buyingPower - (kAsk + 1000) * 1200);
    f.Settle();
    AccountFigures after = f.broker->Figures(kHKRealAccount);
    EXPECT_EQ(after.cash, before.cash - kAsk * 1000) << "one slice of ten lots";
    EXPECT_EQ(after.frozen - before.frozen, (kAsk + 1000) * 200) << "the rest still holds its own price";
    f.broker->OnMarketMoved();
    after = f.broker->Figures(kHKRealAccount);
    EXPECT_EQ(after.cash, before.cash - kAsk * 1200);
    EXPECT_EQ(after.frozen, before.frozen) << "a filled order holds nothing";
    EXPECT_EQ(after.totalAssets, after.cash + after.marketValue);
    EXPECT_EQ(f.Last().dealtValue, kAsk * 1200);
    EXPECT_DOUBLE_EQ(f.Last().DealtAvgPrice(), 350.2);

    std::vector<BrokerPosition> positions = f.broker->Positions(kHKRealAccount);
    auto held = std::find_if(positions.begin(), positions.end(),
                             [](const BrokerPosition& one) { return one.code == L"00700"; });
    ASSERT_NE(held, positions.end());
    EXPECT_GE(held->qty, 1200);
    EXPECT_GE(held->todayBuyQty, 1200);
    EXPECT_EQ(held->todayBuyValue, kAsk * 1200);
    EXPECT_EQ(held->nominalPrice, (kBid + kAsk) / 2);
}

TEST(BrokerFills, ASellTakesTheSharesAndPaysTheCash) {
    BrokerFixture f;
    const SimStock& stock = HeldStock(f);
    BrokerPosition before = f.broker->Positions(kHKRealAccount).at(0);
    std::int64_t cash = f.broker->Figures(kHKRealAccount).cash;
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, stock.code, kAsk,
                         stock.lotSize);
    f.Settle();
    EXPECT_EQ(f.broker->Positions(kHKRealAccount).at(0).canSellQty, before.qty - stock.lotSize)
        << "the waiting sell holds its shares";
    EXPECT_EQ(f.broker->Positions(kHKRealAccount).at(0).qty, before.qty);
    f.market.Set(1, stock.code, kAsk, kAsk + 200);
    f.broker->OnMarketMoved();
    BrokerPosition after = f.broker->Positions(kHKRealAccount).at(0);
    EXPECT_EQ(after.qty, before.qty - stock.lotSize);
    EXPECT_EQ(after.canSellQty, after.qty);
    EXPECT_EQ(after.todaySellQty, stock.lotSize);
    EXPECT_EQ(f.broker->Figures(kHKRealAccount).cash, cash + kAsk * stock.lotSize);
    EXPECT_NEAR(after.costPrice, before.costPrice, 0.001) << "the rest keeps its average cost";
}

TEST(BrokerFills, ASellBeyondWhatWaitingSellsLeaveFails) {
    BrokerFixture f;
    const SimStock& stock = HeldStock(f);
    std::int64_t held = f.broker->Positions(kHKRealAccount).at(0).qty;
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, stock.code, kAsk, held);
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, stock.code, kAsk,
                         stock.lotSize);
    f.Settle();
    std::vector<Heard> answers = f.listener.Of("place");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].err, BROKER_OK);
    EXPECT_EQ(answers[1].err, BROKER_ERR_NO_POSITION);
}

}  // namespace
}  // namespace brokertest
