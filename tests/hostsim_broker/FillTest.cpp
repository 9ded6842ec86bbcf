/*
 * Checks when the broker deals an order, in what slices and at what price, and how each deal shows
 * in orders, cash and positions. The tests take one path: place orders through a new fixture, let
 * the clock run until they have had their first look at the market, then change quotes and call
 * OnMarketMoved for further looks. Results are read both from the events heard and from the
 * broker's own lists, which have to agree. The later tests cover what waiting orders hold and the
 * sequence in which they fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

// One order and what its first look should give. Quantities are in lots because the stock sold may
// have another lot size than 00700; the test multiplies them by the lot size of the stock in use.
struct FillCase {
    const char* name;
    FillMode mode;
    int side;
    std::int64_t price;
    std::int64_t lots;
    std::vector<std::int64_t> dealLots;  // at the order's first look at the market
    // Not compared when dealLots is empty, which is why the waiting rows can leave it at 0.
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
    // Throws if the account holds nothing. The quote has to be set before an order is placed, or
    // the stock would be priced from the universe and the kBid and kAsk limits of the table would
    // mean nothing.
    const SimStock& stock = *f.universe.FindByCode(1, f.broker->Positions(kHKRealAccount).at(0).code);
    f.market.Set(1, stock.code, kBid, kAsk);
    return stock;
}

// Runs each row on a new fixture, so no deal, holding or quote carries over. For 25 lots of 00700
// at 100 shares, Cross should give one deal of 1000 and leave the order part filled, while All
// should give 1000, 1000 and 500 and fill it.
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
        // Has to stop the test on a mismatch, because the loop indexes dealLots by the number of
        // deals heard.
        ASSERT_EQ(deals.size(), c.dealLots.size());
        for (std::size_t i = 0; i < deals.size(); ++i) {
            EXPECT_EQ(deals[i].deal.qty, c.dealLots[i] * stock.lotSize);
            EXPECT_EQ(deals[i].deal.price, c.dealPrice);
            EXPECT_EQ(deals[i].deal.orderId, f.Last().orderId);
            EXPECT_EQ(deals[i].deal.side, c.side);
            EXPECT_EQ(deals[i].deal.code, stock.code);
        }
        EXPECT_EQ(f.Last().status, c.status);
        // Adds up the expected slices: {10, 10, 5} of 100 shares is 2500, and an empty list gives
        // 0, so waiting rows are checked as well.
        EXPECT_EQ(f.Last().dealtQty, [&] {
            std::int64_t lots = 0;
            for (std::int64_t one : c.dealLots) lots += one;
            return lots * stock.lotSize;
        }());
    }
}

// Fill mode All takes the price out of the question: the buy is below the ask and would trade at
// once, so only the missing server id can hold it back.
TEST(BrokerFills, AnOrderTradesOnlyOnceItHasItsServerId) {
    BrokerOptions options;
    options.fill = FillMode::All;
    options.hkServerIdMs = 300;
    BrokerFixture f(options);
    f.Buy(kBid, 100);
    // One millisecond short of the id delay. The placement has been answered by now, but no order
    // update or deal may have come.
    f.clock.Advance(299);
    EXPECT_EQ(f.listener.Kinds(), std::vector<std::string>{"place"});
    EXPECT_EQ(f.Last().dealtQty, 0);
    f.clock.Advance(1);
    // The id brings an update that still says waiting; the trade then sends the filled order ahead
    // of its deal. The checks below rely on this sequence, with entry 0 being the placement's
    // answer.
    EXPECT_EQ(f.listener.Kinds(), (std::vector<std::string>{"place", "order", "order", "deal"}));
    EXPECT_EQ(f.listener.heard[1].order.status, BROKER_STATUS_WAITING);
    EXPECT_EQ(f.listener.heard[2].order.status, BROKER_STATUS_FILLED);
}

// 2500 shares are 25 lots, so the looks take 1000, 1000 and 500. The quotes stay the same
// throughout: the call to OnMarketMoved alone is what gives the order another look.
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
    // The answer, the waiting update, then an order update and a deal for each of the three
    // slices.
    std::vector<std::string> expected = {"place", "order", "order", "deal", "order", "deal", "order", "deal"};
    EXPECT_EQ(f.listener.Kinds(), expected);
}

// The first move leaves the quotes alone and shows that a look by itself does not fill a buy at
// 350.000 under an ask of 350.200. Only when the ask comes down to 350.000 does it deal.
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

// The limit of 60.550 equals the fallback ask exactly, so the buy would wait if the ask were any
// higher.
TEST(BrokerFills, WithoutAMarketQuoteTheUniverseBasePriceIsTheAsk) {
    BrokerFixture f;
    // 00005 has no quote of the test market: its base price 60.500 is the bid, one step (0.050) above the
    // ask.
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00005", 60550, 400);
    f.Settle();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    EXPECT_EQ(f.broker->Deals(kHKRealAccount).back().price, 60550);
}

// Follows the money of one buy. At a limit of 351.200, 1200 shares hold 421440000 thousandths. The
// first slice pays 350200 * 1000 = 350200000 and leaves 351200 * 200 = 70240000 held; the second
// pays for the last 200 shares, 420240000 in all. The gap between limit and ask is released, not
// spent.
TEST(BrokerFills, DealsAreBookedInCashHoldingsAndTheOrder) {
    BrokerOptions options;
    options.hkServerIdMs = 300;  // the cash held is seen before the order trades
    BrokerFixture f(options);
    AccountFigures before = f.broker->Figures(kHKRealAccount);
    f.Buy(kAsk + 1000, 1200);  // holds 351.200 a share, pays the ask of 350.200
    // Long enough for the placement to be processed, yet well short of the 300 ms after which the
    // order may trade.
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
    // Cash still includes what waiting orders hold, so held cash is not added again.
    EXPECT_EQ(after.totalAssets, after.cash + after.marketValue);
    EXPECT_EQ(f.Last().dealtValue, kAsk * 1200);
    // The average is in whole currency units, not thousandths: 420240000 / 1200 is 350200, which
    // reads 350.2.
    EXPECT_DOUBLE_EQ(f.Last().DealtAvgPrice(), 350.2);

    std::vector<BrokerPosition> positions = f.broker->Positions(kHKRealAccount);
    auto held = std::find_if(positions.begin(), positions.end(),
                             [](const BrokerPosition& one) { return one.code == L"00700"; });
    ASSERT_NE(held, positions.end());
    // A lower bound, since shares of 00700 held before the buy would count in the quantity too.
    EXPECT_GE(held->qty, 1200);
    EXPECT_GE(held->todayBuyQty, 1200);
    EXPECT_EQ(held->todayBuyValue, kAsk * 1200);
    // The midpoint that TestMarket derives, 350.100, not the price of the last deal.
    EXPECT_EQ(held->nominalPrice, (kBid + kAsk) / 2);
}

// A sell at 350.200 waits under a bid of 350.000 and only lowers what can be sold. Once the bid
// reaches 350.200 the shares leave the position, nothing is held for the order any more, and the
// two quantities are equal again.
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
    // Relies on the stock still being the first position after the sale.
    BrokerPosition after = f.broker->Positions(kHKRealAccount).at(0);
    EXPECT_EQ(after.qty, before.qty - stock.lotSize);
    EXPECT_EQ(after.canSellQty, after.qty);
    EXPECT_EQ(after.todaySellQty, stock.lotSize);
    EXPECT_EQ(f.broker->Figures(kHKRealAccount).cash, cash + kAsk * stock.lotSize);
    // Compared with a tolerance because the cost price is a floating-point average.
    EXPECT_NEAR(after.costPrice, before.costPrice, 0.001) << "the rest keeps its average cost";
}

// The first sell asks for the whole position and waits above the bid, so it goes on holding every
// share. The second finds nothing left, although the position's quantity has not changed yet.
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

// Six orders of one lot, none crossing the first quotes (00700 and a held stock both at 350.000 / 350.200),
// placed in this order; the prices of the row then move both stocks once.
struct MoveCase {
    const char* name;
    // The third value of these quotes is not used: the test hands only bid and ask to Set, which
    // works out the midpoint.
    MarketQuote buyStock;   // 00700, which the buys are of
    MarketQuote sellStock;  // the held stock, which the sells are of
    std::string filled;     // the orders dealt, in the order of their deals
};

struct Resting {
    char name;
    int side;
    std::int64_t price;
};

// Buys stand at 349.600, 349.800 and 350.000 and sells at 350.600, 350.400 and 350.200, each side
// placed from its least to its most eager price. Filling by best price would therefore give "FC"
// where filling by placement gives "CF", so the rows can tell the two apart.
const Resting kResting[] = {
    {'A', BROKER_SIDE_BUY, kBid - 400}, {'B', BROKER_SIDE_SELL, kAsk + 400},
    {'C', BROKER_SIDE_BUY, kBid - 200}, {'E', BROKER_SIDE_SELL, kAsk + 200},
    {'F', BROKER_SIDE_BUY, kBid},       {'G', BROKER_SIDE_SELL, kAsk},
};

// An ask of 349.800 reaches C and F but not A at 349.600; a bid of 350.400 reaches E and G but not
// B at 350.600. With both moved, the letters interleave to "CEFG". In the last row 0 stands for no
// price: taken as a real ask it would lie below every buy and fill them all.
const MoveCase kMoveCases[] = {
    {"quotes that reach no order fill nothing", {kBid, kAsk, 0}, {kBid, kAsk, 0}, ""},
    {"an ask down to a buy fills it and the dearer buys, in placement order",
     {kBid - 400, kBid - 200, 0},
     {kBid, kAsk, 0},
     "CF"},
    {"a bid up to a sell fills it and the cheaper sells, in placement order",
     {kBid, kAsk, 0},
     {kAsk + 200, kAsk + 400, 0},
     "EG"},
    {"both stocks crossing deal in placement order across them",
     {kBid - 400, kBid - 200, 0},
     {kAsk + 200, kAsk + 400, 0},
     "CEFG"},
    {"an ask and a bid beyond every order fill them all",
     {kBid - 600, kBid - 400, 0},
     {kAsk + 400, kAsk + 600, 0},
     "ABCEFG"},
    {"no ask fills no buy, no bid no sell", {kBid, 0, 0}, {0, kAsk, 0}, ""},
};

// The held stock with room for three sells of a lot, quoted like 00700.
const SimStock* RoomyHeldStock(BrokerFixture& f) {
    // Three lots are needed because B, E and G each hold one while they wait. 00700 is skipped so
    // that the quotes of the bought and the sold stock can be moved apart.
    for (const BrokerPosition& position : f.broker->Positions(kHKRealAccount)) {
        const SimStock* stock = f.universe.FindByCode(1, position.code);
        if (stock != nullptr && stock->code != L"00700" && position.canSellQty >= 3 * stock->lotSize) {
            f.market.Set(1, stock->code, kBid, kAsk);
            return stock;
        }
    }
    // No holding is large enough; callers have to check for null before use.
    return nullptr;
}

TEST(BrokerFills, AMarketMoveFillsTheOrdersItsPricesCrossAndNoOther) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        BrokerFixture f;
        const SimStock* held = RoomyHeldStock(f);
        ASSERT_NE(held, nullptr);
        const SimStock& bought = *f.universe.FindByCode(1, L"00700");
        for (const Resting& order : kResting) {
            const SimStock& stock = order.side == BROKER_SIDE_BUY ? bought : *held;
            f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, order.side, stock.code, order.price,
                                 stock.lotSize);
        }
        f.Settle();
        // Orders come back in placement order, so index i here is row i of kResting. The letters
        // and the status checks below depend on that.
        std::vector<BrokerOrder> orders = f.broker->Orders(kHKRealAccount);
        ASSERT_EQ(orders.size(), std::size(kResting));
        // With nothing dealt so far, each deal found later comes from the single move below.
        ASSERT_TRUE(f.listener.Of("deal").empty());

        // Both quotes change before the one call to OnMarketMoved. A call after each would deal
        // one stock's orders ahead of the other's and break the expected "CEFG".
        f.market.Set(1, bought.code, c.buyStock.bid, c.buyStock.ask);
        f.market.Set(1, held->code, c.sellStock.bid, c.sellStock.ask);
        f.broker->OnMarketMoved();
        std::string filled;
        for (const Heard& deal : f.listener.Of("deal")) {
            for (std::size_t i = 0; i < orders.size(); ++i) {
                if (orders[i].orderId == deal.deal.orderId) {
                    filled += kResting[i].name;
                    bool buy = kResting[i].side == BROKER_SIDE_BUY;
                    // The deal is at the market's price, not the order's limit: F bids 350.000 but
                    // pays 349.800 when that is the ask.
                    EXPECT_EQ(deal.deal.price, buy ? c.buyStock.ask : c.sellStock.bid) << kResting[i].name;
                }
            }
        }
        EXPECT_EQ(filled, c.filled);
        for (std::size_t i = 0; i < orders.size(); ++i) {
            bool dealt = c.filled.find(kResting[i].name) != std::string::npos;
            // One lot is under the ten-lot slice, so an order that trades does so in exactly one
            // deal.
            EXPECT_EQ(f.broker->OrderDeals(kHKRealAccount, orders[i].orderId)->size(), dealt ? 1u : 0u)
                << kResting[i].name;
            EXPECT_EQ(*f.broker->OrderStatus(kHKRealAccount, orders[i].orderId),
                      dealt ? BROKER_STATUS_FILLED : BROKER_STATUS_WAITING)
                << kResting[i].name;
        }
    }
}

// If the last order fills each gap, as the note below describes, the stored sequence goes from 0 1
// 2 3 4 to 4 1 2 3, then 3 1 2, then 3 1. Order 1 must still deal before order 3, so the fill
// sequence has to come from the placement and not from the place in storage.
TEST(BrokerFills, OrdersAtOnePriceThatLeaveTheMarketInAnyOrderLeaveTheRestToFillInPlacementOrder) {
    BrokerFixture f;
    for (int i = 0; i < 5; ++i) {
        f.Buy(kBid, 100);
    }
    f.Settle();
    std::vector<BrokerOrder> orders = f.broker->Orders(kHKRealAccount);
    ASSERT_EQ(orders.size(), 5u);
    // The first, then the last (which took the first one's place among its price's orders), then one in
    // the middle.
    for (std::size_t cancelled : {0u, 4u, 2u}) {
        f.broker->SetOrderStatus(kHKRealAccount, orders[cancelled].orderId, BROKER_OP_CANCEL);
    }
    // The cancels need time to take effect; quotes moved before this would also fill the cancelled
    // orders.
    f.Settle();
    f.market.Set(1, L"00700", kBid - 200, kBid);
    f.broker->OnMarketMoved();
    std::vector<std::int64_t> dealt;
    for (const Heard& deal : f.listener.Of("deal")) {
        dealt.push_back(deal.deal.orderId);
    }
    EXPECT_EQ(dealt, (std::vector<std::int64_t>{orders[1].orderId, orders[3].orderId}));
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.listener.Of("deal").size(), 2u) << "filled orders leave the market";
}

// A change has to move the order to its new price and drop the old one. The quantity given is the
// order's total, dealt shares included: after 2000 of 2500 are dealt, 500 are left to trade at the
// last price.
TEST(BrokerFills, AChangedOrderTradesAtItsNewPriceOnly) {
    BrokerFixture f;
    f.Buy(kBid, 2500);
    f.Settle();
    std::int64_t orderId = f.Last().orderId;
    f.broker->ChangeOrder(kHKRealAccount, orderId, kAsk, 2500);
    // No market move is made here: the change itself gives the order a look, and it takes its
    // first slice of 1000.
    f.Settle();
    EXPECT_EQ(f.Last().dealtQty, 1000) << "the change reached the ask";
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2000) << "and the next move looks at it again";
    f.broker->ChangeOrder(kHKRealAccount, orderId, kBid - 200, 2500);
    f.Settle();
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2000) << "below the ask again, it waits";
    // The ask comes down to exactly the changed price of 349.800, and the remaining 500 deal
    // there.
    f.market.Set(1, L"00700", kBid - 400, kBid - 200);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2500);
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    EXPECT_EQ(f.broker->Deals(kHKRealAccount).back().price, kBid - 200);
}

// Tracks the sellable shares through the life of two sells. In lots below the start they go 1, 2,
// 2 while disabled, 2 once sold, 3 with the second sell waiting, and 2 after its cancel.
TEST(BrokerFills, ASellHoldsItsRestUntilItIsDealtOrCancelled) {
    BrokerFixture f;
    const SimStock* stock = RoomyHeldStock(f);
    ASSERT_NE(stock, nullptr);
    // Looks the position up anew on each call, as the figure changes. At least three lots were
    // sellable at the start, so no expected value is below 0 and the -1 for a missing position
    // cannot match one.
    auto sellable = [&] {
        for (const BrokerPosition& position : f.broker->Positions(kHKRealAccount)) {
            if (position.code == stock->code) return position.canSellQty;
        }
        return std::int64_t{-1};
    };
    const std::int64_t lot = stock->lotSize;
    const std::int64_t all = sellable();
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, stock->code, kAsk, lot);
    f.Settle();
    std::int64_t orderId = f.Last().orderId;
    EXPECT_EQ(sellable(), all - lot);
    f.broker->ChangeOrder(kHKRealAccount, orderId, kAsk, 2 * lot);
    f.Settle();
    EXPECT_EQ(sellable(), all - 2 * lot) << "a larger sell holds more";
    f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_DISABLE);
    f.Settle();
    EXPECT_EQ(sellable(), all - 2 * lot) << "a disabled sell still holds";
    f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_ENABLE);
    f.Settle();
    // Raises the bid to the sell's own price. The order had to be enabled and settled before this
    // for the move to fill it.
    f.market.Set(1, stock->code, kAsk, kAsk + 200);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().dealtQty, 2 * lot) << "the enabled sell traded";
    EXPECT_EQ(sellable(), all - 2 * lot) << "sold shares are gone, the rest holds nothing";
    // At 351.200 this sell is above the new bid of 350.200, so it waits and holds its lot until
    // the cancel.
    f.broker->PlaceOrder(kHKRealAccount, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, stock->code, kAsk + 1000, lot);
    f.Settle();
    EXPECT_EQ(sellable(), all - 3 * lot);
    f.broker->SetOrderStatus(kHKRealAccount, f.Last().orderId, BROKER_OP_CANCEL);
    f.Settle();
    EXPECT_EQ(sellable(), all - 2 * lot) << "a cancelled sell gives its shares back";
}

}  // namespace
}  // namespace brokertest
