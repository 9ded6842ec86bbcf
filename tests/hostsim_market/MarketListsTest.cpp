// Snapshots, batch basics, broker queues and plate lists of the simulated market, on a hand-stepped clock.
#include <gtest/gtest.h>

#include <set>

#include "MarketFixture.h"
#include "common/TimeText.h"
#include "hostsim/market/ReferenceData.h"

namespace {

using hostsim::PullKind;
using markettest::MarketOnManualClock;
using markettest::QuietOptions;

// Stands for one client connection. No socket is opened; the number only ties the two
// subscriptions to the ConnectionClosed call that ends them.
constexpr SOCKET kSocket = 7;

// The request returns its cookie at once and the answer arrives later through the listener, when
// the hand-stepped clock reaches answerMs.
TEST(HostSimMarketSnapshots, AnsweredAfterTheDelayInTheOrderAskedWithUnknownIdsMarked) {
    MarketOnManualClock m;
    const INT64 tencent = m.Id(1, L"00700"), warrant = m.Id(1, L"13999"), unknown = 12345;
    // The warrant is asked for twice and one ID belongs to no stock, so the answer has to keep
    // duplicates and gaps in place.
    const int cookie = m.market->RequestSnapshot({warrant, unknown, tencent, warrant});
    ASSERT_NE(cookie, 0);
    // Stops one millisecond short, so the Advance(1) below pins the answer to exactly answerMs
    // rather than to some time before it.
    m.clock.Advance(m.market->Options().answerMs - 1);
    EXPECT_TRUE(m.listener.Of("snapshot").empty());
    m.clock.Advance(1);
    ASSERT_EQ(m.listener.snapshots.size(), 1u);
    const auto& records = m.listener.snapshots[0];
    // Four IDs give four records. Nothing is merged or dropped, so a caller can match record i to
    // the i-th ID it asked for.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(m.listener.Of("snapshot")[0].a, cookie);
    // The clock has not moved since the answer, so a snapshot read now must equal the delivered
    // one field for field.
    EXPECT_EQ(records[0], m.market->SnapshotOf(warrant));
    EXPECT_EQ(records[3], records[0]);
    EXPECT_FALSE(records[1].known);
    EXPECT_EQ(records[1].stockId, unknown);
    EXPECT_TRUE(records[2].known && records[2].equity && !records[2].warrant);
    EXPECT_TRUE(records[0].warrant && !records[0].equity);
    // The warrant's record points to its underlying stock through ownerId.
    EXPECT_EQ(records[0].ownerId, tencent);
    EXPECT_EQ(records[2].price, m.market->QuoteOf(tencent)->price);
}

TEST(HostSimMarketSnapshots, ACancelledOrSilentRequestIsNeverAnswered) {
    MarketOnManualClock m;
    // The cancel takes the cookie the request returned and comes before any clock step, so the
    // answer is still pending when it is withdrawn.
    m.market->CancelSnapshot(m.market->RequestSnapshot({m.Id(1, L"00700")}));
    m.clock.Advance(1000);
    EXPECT_TRUE(m.listener.Of("snapshot").empty());

    hostsim::MarketOptions silent = QuietOptions();
    silent.silentPulls = true;
    MarketOnManualClock quiet(silent);
    // A silent market still hands out a non-zero cookie, so a caller sees an accepted request and
    // notices the silence only by its own timeout.
    EXPECT_NE(quiet.market->RequestSnapshot({quiet.Id(1, L"00700")}), 0);
    EXPECT_NE(quiet.market->RequestPlateList(PullKind::PlatesetIDs, 9700000), 0);
    quiet.clock.Advance(60000);
    EXPECT_TRUE(quiet.listener.Of("snapshot").empty());
    EXPECT_TRUE(quiet.listener.Of("pull").empty());
}

TEST(HostSimMarketSnapshots, FiguresStayWhilePricesMove) {
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00700");
    const hostsim::SnapshotRecord before = m.market->SnapshotOf(id);
    // 300 ticks give the stock time to trade. The volume must have changed by then, while the
    // listing time and the issued shares may not.
    m.Ticks(300);
    const hostsim::SnapshotRecord after = m.market->SnapshotOf(id);
    // The snapshot's price follows the live quote; it is not a figure frozen at the start.
    EXPECT_EQ(after.price, m.market->QuoteOf(id)->price);
    EXPECT_NE(after.volume, before.volume);
    EXPECT_EQ(after.listingTime, before.listingTime);
    EXPECT_EQ(after.issuedShares, before.issuedShares);
    EXPECT_LT(after.outstandingShares, after.issuedShares);
}

TEST(HostSimMarketSuspension, ASuspendedStockNeverTradesAndListsEveryDayTheMarketRan) {
    MarketOnManualClock m;
    const INT64 suspended = m.Id(1, L"00066");
    const INT64 trading = m.Id(1, L"00700");
    // Copies the record out, so the later comparison is with the price from before the ticks and
    // not with whatever the market holds by then.
    const hostsim::QuoteRecord before = *m.market->QuoteOf(suspended);
    m.Ticks(300);
    EXPECT_TRUE(m.market->TicksOf(suspended, 0, 1000).empty());
    // The trading stock is the control: it shows that 300 ticks are enough to produce trades, so
    // the empty list above is due to the suspension.
    EXPECT_FALSE(m.market->TicksOf(trading, 0, 1000).empty());
    EXPECT_EQ(m.market->QuoteOf(suspended)->price, before.price);
    EXPECT_EQ(m.market->QuoteOf(suspended)->volume, 0);
    const std::vector<int> days = hostsim::ReferenceData(*m.market).SuspensionDaysOf(suspended);
    ASSERT_FALSE(days.empty());
    // The last entry of the list must be the current trading day of market 1, the market the stock
    // belongs to.
    EXPECT_EQ(days.back(), m.market->TradingDayOf(1)) << "suspended today";
    const std::vector<int> others = hostsim::ReferenceData(*m.market).SuspensionDaysOf(trading);
    // A trading stock may have been suspended in the past, but its last suspended day has to lie
    // before today.
    EXPECT_TRUE(others.empty() || others.back() < m.market->TradingDayOf(1));
}

// The same ID goes from unreadable to readable and back as the connection's subscriptions change.
TEST(HostSimMarketBatchBasic, ReadableOnlyWhileSomeConnectionHoldsTheBasicPrice) {
    MarketOnManualClock m;
    const INT64 id = m.Id(2, L"QLTX");
    EXPECT_FALSE(m.market->BatchBasicOf(id).has_value());
    // A subscription of another kind does not open the batch record; only SUB_BASIC_PRICE does.
    m.market->Subscribe(kSocket, id, hostsim::SUB_GEAR_PRICE);
    EXPECT_FALSE(m.market->BatchBasicOf(id).has_value());
    m.market->Subscribe(kSocket, id, hostsim::SUB_BASIC_PRICE);
    m.Ticks(60);
    const auto batch = m.market->BatchBasicOf(id);
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->quote, *m.market->QuoteOf(id));
    EXPECT_EQ(batch->listingTime, m.market->SnapshotOf(id).listingTime);
    std::string listed;
    FormatMarketTime(listed, batch->listingTime, 2);
    // Keeps the first ten characters, the day part, and widens them one by one, which works
    // because they are plain ASCII. The text must have at least ten characters.
    const std::wstring listedDay(listed.begin(), listed.begin() + 10);
    EXPECT_EQ(listedDay, hostsim::ReferenceData(*m.market).ListTimeOf(id)) << "the stock list's listing day";
    // Closing the connection drops what it subscribed to, without a separate unsubscribe. It was
    // the only holder, so the record becomes unreadable again.
    m.market->ConnectionClosed(kSocket);
    EXPECT_FALSE(m.market->BatchBasicOf(id).has_value());
}

TEST(HostSimMarketBrokerQueues, HongKongOnlyBothSidesAtTheBooksLevelsAndMovingWithIt) {
    MarketOnManualClock m;
    EXPECT_TRUE(m.market->BrokerQueueOf(m.Id(2, L"QLTX")).empty());
    // An ID that no stock has gives an empty queue, the same as a stock outside Hong Kong.
    EXPECT_TRUE(m.market->BrokerQueueOf(99).empty());
    const INT64 id = m.Id(1, L"00700");
    const auto queue = m.market->BrokerQueueOf(id);
    // Several brokers can stand at one level, so the set keeps each side and position once. Its
    // size then counts levels, not brokers.
    std::set<std::pair<bool, int>> levels;
    for (const hostsim::BrokerEntry& entry : queue) {
        levels.insert({entry.askSide, entry.position});
        EXPECT_LE(entry.name.size(), 31u);
        EXPECT_FALSE(entry.name.empty());
    }
    // Both sides must show all their levels: with kBrokerLevels at 5, for example, the set would
    // have to hold 10 pairs.
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(2 * hostsim::kBrokerLevels));
    EXPECT_EQ(m.market->BrokerQueueOf(id), queue) << "the same book gives the same queue";
    bool changed = false;
    // One tick may leave the book as it was, so up to 20 are tried, stopping at the first that
    // changes the queue.
    for (int i = 0; i < 20 && !changed; ++i) {
        m.Ticks(1);
        changed = m.market->BrokerQueueOf(id) != queue;
    }
    EXPECT_TRUE(changed);
}

TEST(HostSimMarketPlates, ListsAreReadableOnceFetchedAndAFetchOfAMissingListFails) {
    MarketOnManualClock m;
    // The list exists in the plate book, but it can't be read through the market until a fetch for
    // it has been answered.
    EXPECT_FALSE(m.market->PlateListOf(PullKind::PlatesetIDs, 9700000).has_value());
    const int found = m.market->RequestPlateList(PullKind::PlatesetIDs, 9700000);
    const int missing = m.market->RequestPlateList(PullKind::PlatesetIDs, -1);
    // A stock's ID is not a plate's, so asking for the members of one is answered as not found.
    const int notAPlate = m.market->RequestPlateList(PullKind::PlateSubIDs, m.Id(1, L"00700"));
    // All three requests were made at the same clock time, so this one step answers them all, in
    // the order asked.
    m.clock.Advance(m.market->Options().answerMs);
    const auto pulls = m.listener.Of("pull");
    ASSERT_EQ(pulls.size(), 3u);
    // In a "pull" entry b is the cookie and c the result.
    EXPECT_EQ(pulls[0].b, found);
    EXPECT_EQ(pulls[0].c, hostsim::PULL_DONE);
    EXPECT_EQ(pulls[1].b, missing);
    EXPECT_EQ(pulls[1].c, hostsim::PULL_NOT_FOUND);
    EXPECT_EQ(pulls[2].b, notAPlate);
    EXPECT_EQ(pulls[2].c, hostsim::PULL_NOT_FOUND);
    EXPECT_EQ(m.market->PlateListOf(PullKind::PlatesetIDs, 9700000), *m.market->Plates().PlatesOf(9700000));
    // A failed fetch leaves nothing readable behind.
    EXPECT_FALSE(m.market->PlateListOf(PullKind::PlatesetIDs, -1).has_value());
}

TEST(HostSimMarketPlates, EveryMemberIsAStockOfThePlatesMarketsAndEachMarketsAllSetHoldsItsPlates) {
    MarketOnManualClock m;
    const hostsim::PlateBook& book = m.market->Plates();
    for (const hostsim::SimPlate& plate : book.Plates()) {
        EXPECT_EQ(m.universe.FindById(plate.id), nullptr) << "a plate's ID is no stock's";
        // Compares addresses: the lookup must return this very plate. Two plates with the same
        // market and code would fail here, since the lookup can return only one of them.
        EXPECT_EQ(book.FindByCode(plate.market, plate.code), &plate);
        std::set<INT64> distinct(plate.members.begin(), plate.members.end());
        EXPECT_EQ(distinct.size(), plate.members.size());
        for (INT64 member : plate.members) {
            const hostsim::SimStock* stock = m.universe.FindById(member);
            ASSERT_NE(stock, nullptr);
            // Plates of market 3 may also hold stocks of market 4; any other plate keeps to its
            // own market.
            EXPECT_TRUE(stock->market == plate.market || (plate.market == 3 && stock->market == 4));
        }
    }
    for (INT64 all : {9700009, 9700309, 9700609}) {
        ASSERT_NE(book.PlatesOf(all), nullptr);
        std::size_t inClasses = 0;
        // For 9700009 the parts are 9700000, 9700001 and 9700002. A market need not have all
        // three, so a missing list counts as zero plates.
        for (INT64 part : {all - 9, all - 8, all - 7}) {
            inClasses += book.PlatesOf(part) == nullptr ? 0 : book.PlatesOf(part)->size();
        }
        EXPECT_EQ(book.PlatesOf(all)->size(), inClasses) << all;
    }
    EXPECT_EQ(book.PlatesOf(-1), nullptr);
    // The fixture's universe uses seed 1. With seed 2 the first plate has other members, so
    // membership follows the seed.
    hostsim::StockUniverse otherSeed(2);
    EXPECT_NE(hostsim::PlateBook(otherSeed).Plates()[0].members, book.Plates()[0].members);
}

}  // namespace
