/*
 * Checks how the simulated market keeps subscriptions and push registrations, answers pulls, tells
 * its listener about trades and cycles its states. The tests run on a manual clock, so requests,
 * ticks and state changes happen only as a test moves time on, and the listener's record is then
 * compared with what the market itself reports. Subscriptions and registrations belong to a
 * connection, while readiness of pulled data is asked per stock. Options are set before the market
 * is built.
 */
#include <gtest/gtest.h>

#include <map>

#include "MarketFixture.h"
#include "hostsim/market/TradingCalendar.h"

namespace {

using hostsim::SubscribeResult;
using hostsim::SubscriptionRecord;
using hostsim::TradingCalendar;
using markettest::MarketOnManualClock;
using markettest::QuietOptions;

// Plain numbers serve as connection keys. Neither may be 0, because SubscriptionsOf and PushesOf
// take 0 to mean all connections, nor 11, which stands below for a connection that holds nothing.
constexpr SOCKET kFirst = 7;
constexpr SOCKET kSecond = 9;

TEST(HostSimMarketSubscriptions, AreHeldPerConnectionAndKindAndListedInTheOrderMade) {
    MarketOnManualClock m;
    const INT64 tencent = m.Id(1, L"00700"), bank = m.Id(1, L"00005");
    EXPECT_EQ(m.market->Subscribe(kFirst, tencent, 1), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kSecond, bank, 2), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kFirst, bank, 5), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kFirst, tencent, 1), SubscribeResult::Done);  // held already: no second one

    EXPECT_TRUE(m.market->IsSubscribed(tencent, 1));
    EXPECT_TRUE(m.market->IsSubscribed(bank, 2));
    EXPECT_FALSE(m.market->IsSubscribed(tencent, 2));
    EXPECT_EQ(m.market->SubscriptionsOf(kFirst),
              (std::vector<SubscriptionRecord>{{kFirst, tencent, 1}, {kFirst, bank, 5}}));
    // The order is that of the whole market and not grouped by connection: kSecond's entry stays
    // between the two of kFirst.
    EXPECT_EQ(m.market->SubscriptionsOf(0),
              (std::vector<SubscriptionRecord>{{kFirst, tencent, 1}, {kSecond, bank, 2}, {kFirst, bank, 5}}));
    EXPECT_TRUE(m.market->SubscriptionsOf(11).empty());
}

TEST(HostSimMarketSubscriptions, TheLimitCountsEveryConnectionAndDroppingMakesRoom) {
    hostsim::MarketOptions options = QuietOptions();
    // One subscription on each connection already fills this limit, so kFirst is refused its
    // second one although it holds only one itself.
    options.subscriptionLimit = 2;
    MarketOnManualClock m(options);
    const INT64 id = m.Id(1, L"00700");
    EXPECT_EQ(m.market->Subscribe(kFirst, id, 1), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kSecond, id, 1), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kFirst, id, 2), SubscribeResult::LimitReached);
    // Asked while the limit is full, so a repeat has to be recognised before the limit is applied.
    EXPECT_EQ(m.market->Subscribe(kSecond, id, 1), SubscribeResult::Done) << "held already";
    EXPECT_EQ(m.market->Unsubscribe(kSecond, id, 1), SubscribeResult::Done);
    EXPECT_EQ(m.market->Subscribe(kFirst, id, 2), SubscribeResult::Done);
    EXPECT_TRUE(m.market->IsSubscribed(id, 1)) << "the first connection still holds it";
}

TEST(HostSimMarketSubscriptions, AYoungSubscriptionMayNotBeDroppedYet) {
    hostsim::MarketOptions options = QuietOptions();
    // Without ticks, moving the clock only ages the subscription.
    options.tickMs = 0;
    options.unsubscribeWaitMs = 5000;
    MarketOnManualClock m(options);
    const INT64 id = m.Id(2, L"QLTX");
    EXPECT_EQ(m.market->Unsubscribe(kFirst, id, 4), SubscribeResult::Done)
        << "nothing held, nothing to wait for";
    m.market->Subscribe(kFirst, id, 4);
    // At 4999 ms the drop is refused and at 5000 ms it is granted, so the wait is over once the
    // age equals the option.
    m.clock.Advance(4999);
    EXPECT_EQ(m.market->Unsubscribe(kFirst, id, 4), SubscribeResult::TooYoung);
    // A refused drop must leave the subscription as it was.
    EXPECT_TRUE(m.market->IsSubscribed(id, 4));
    m.clock.Advance(1);
    EXPECT_EQ(m.market->Unsubscribe(kFirst, id, 4), SubscribeResult::Done);
    EXPECT_FALSE(m.market->IsSubscribed(id, 4));
}

TEST(HostSimMarketSubscriptions, AClosedConnectionLosesItsSubscriptionsAndPushesOnly) {
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00700");
    m.market->Subscribe(kFirst, id, 1);
    m.market->Subscribe(kSecond, id, 1);
    m.market->Subscribe(kFirst, id, 6);
    // The last argument false registers and true drops. Of the five calls, the repeat adds nothing
    // and the last one takes back kFirst's kind 2, which leaves kFirst with 6 and kSecond with 2.
    m.market->SetPush(kFirst, id, 6, false);
    m.market->SetPush(kFirst, id, 2, false);
    m.market->SetPush(kSecond, id, 2, false);
    m.market->SetPush(kSecond, id, 2, false);  // registered already
    m.market->SetPush(kFirst, id, 2, true);
    EXPECT_EQ(m.market->PushesOf(kFirst), (std::vector<hostsim::PushRegistration>{{kFirst, id, 6}}));
    EXPECT_EQ(m.market->PushesOf(0).size(), 2u);
    EXPECT_EQ(m.market->KnownConnections(), (std::set<SOCKET>{kFirst, kSecond}));

    m.market->ConnectionClosed(kFirst);
    EXPECT_TRUE(m.market->SubscriptionsOf(kFirst).empty());
    EXPECT_TRUE(m.market->PushesOf(kFirst).empty());
    // Kind 6 was held by kFirst alone and goes with it; kind 1 stays because kSecond holds it too.
    EXPECT_FALSE(m.market->IsSubscribed(id, 6));
    EXPECT_TRUE(m.market->IsSubscribed(id, 1));
    EXPECT_EQ(m.market->PushesOf(kSecond).size(), 1u);
    EXPECT_EQ(m.market->KnownConnections(), (std::set<SOCKET>{kSecond}));
}

TEST(HostSimMarketPulls, AreAnsweredAfterTheDelayWithFreshCookiesAndMakeTheDataReady) {
    hostsim::MarketOptions options = QuietOptions();
    options.tickMs = 0;
    options.answerMs = 20;
    MarketOnManualClock m(options);
    const INT64 id = m.Id(1, L"00700");
    const int rt = m.market->RequestRTData(id);
    // Both pulls are made at the same instant, so their answers fall due together and must still
    // come in the order asked.
    const int kl = m.market->RequestKLData(id, 3);
    EXPECT_NE(rt, 0);
    EXPECT_NE(kl, 0);
    EXPECT_NE(rt, kl);
    EXPECT_TRUE(m.listener.heard.empty()) << "never answered inside the request";
    EXPECT_FALSE(m.market->IsRTDataReady(id));
    // One millisecond short of the delay; the next step reaches exactly 20.
    m.clock.Advance(19);
    EXPECT_TRUE(m.listener.heard.empty());
    m.clock.Advance(1);
    const auto answers = m.listener.Of("pull");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].a, 0);
    EXPECT_EQ(answers[0].b, rt);
    EXPECT_EQ(answers[1].a, 1);
    EXPECT_EQ(answers[1].b, kl);
    EXPECT_EQ(answers[1].c, 0);
    EXPECT_TRUE(m.market->IsRTDataReady(id));
    EXPECT_TRUE(m.market->IsKLDataReady(id, 3));
    EXPECT_FALSE(m.market->IsKLDataReady(id, 2)) << "each K-line type is pulled on its own";
    // A refused request returns 0, which is why a real cookie must differ from 0.
    EXPECT_EQ(m.market->RequestKLData(id, 5), 0) << "no such K-line type";
    EXPECT_EQ(m.market->RequestRTData(0), 0) << "no such stock";
}

TEST(HostSimMarketPulls, SilentPullsGetACookieButNeverAnAnswer) {
    hostsim::MarketOptions options = QuietOptions();
    options.silentPulls = true;
    MarketOnManualClock m(options);
    const INT64 id = m.Id(2, L"MPLE");
    EXPECT_NE(m.market->RequestRTData(id), 0);
    // Time passes so that a late answer would have been heard, not just a missing immediate one.
    m.Ticks(100);
    EXPECT_TRUE(m.listener.Of("pull").empty());
    EXPECT_FALSE(m.market->IsRTDataReady(id));
}

TEST(HostSimMarketUpdates, ComeForSubscribedKindsOfStocksThatTraded) {
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00700");
    for (int kind : {1, 2, 4, 5, 12, 14}) {
        m.market->Subscribe(kFirst, id, kind);
    }
    m.market->Subscribe(kSecond, id, 1);  // a second holder: still one update per kind
    m.Ticks(50);
    // The list is cut at 1000 entries, so a longer run needs a higher number here or the trade
    // count comes out too small.
    const int trades = static_cast<int>(m.market->TicksOf(id, 0, 1000).size());
    ASSERT_GT(trades, 0);
    std::map<long long, int> perKind;
    for (const auto& moved : m.listener.Of("moved")) {
        EXPECT_EQ(moved.a, id) << "only the subscribed stock";
        ++perKind[moved.b];
    }
    // Comparing the whole map also proves that kind 4, though subscribed, gave no update: an entry
    // for it would break the equality.
    EXPECT_EQ(perKind,
              (std::map<long long, int>{{1, trades}, {2, trades}, {5, trades}, {12, trades}, {14, trades}}))
        << "ticks have no update; the broker queue moves with the book";
}

// Each trade of a registered stock makes one push per registration, in the order the registrations were
// made; kind 3 pushes nothing, and a dropped or closed registration stops at once.
TEST(HostSimMarketPushes, EveryTradeOfARegisteredStockIsDueOncePerRegistrationInOrder) {
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00700"), other = m.Id(2, L"QLTX");
    m.market->SetPush(kSecond, id, 4, false);
    m.market->SetPush(kFirst, id, 12, false);
    m.market->SetPush(kFirst, id, 3, false);
    m.market->SetPush(kFirst, other, 14, false);
    m.Ticks(40);
    // Asks the market afresh at each call, so after the second run of ticks it counts the new
    // trades as well.
    const auto trades = [&](INT64 stock) { return m.market->TicksOf(stock, 0, 1000).size(); };
    ASSERT_GT(trades(id), 0u);
    std::vector<std::vector<long long>> expected, heard;
    for (std::size_t i = 0; i < trades(id); ++i) {
        expected.push_back({kSecond, id, 4});
        expected.push_back({kFirst, id, 12});
    }
    for (const auto& push : m.listener.Of("push")) {
        // Pushes of both stocks share one record; picking out one stock keeps its own pushes in
        // the order they were heard.
        if (push.b == id) heard.push_back({push.a, push.b, push.c});
    }
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(m.listener.Of("push").size() - heard.size(), trades(other)) << "the other stock's pushes";

    // Covers both ways to end a registration: an explicit drop for kSecond, and for kFirst the
    // close, which also ends the one on the other stock.
    m.market->SetPush(kSecond, id, 4, true);
    m.market->ConnectionClosed(kFirst);
    m.listener.heard.clear();
    m.Ticks(40);
    // The expected list holds two pushes per trade, so half its size is the earlier trade count.
    // The stock must have traded again, or the silence checked next would prove nothing.
    ASSERT_GT(trades(id), expected.size() / 2);
    EXPECT_TRUE(m.listener.Of("push").empty());
}

TEST(HostSimMarketStates, CycleOnTheirPeriodFreezeTheMarketAndMakeDataStale) {
    hostsim::MarketOptions options = QuietOptions();
    options.tickMs = 1000;
    options.marketStateMs = 30000;
    options.answerMs = 0;
    MarketOnManualClock m(options);
    const INT64 hk = m.Id(1, L"00700"), us = m.Id(2, L"QLTX");
    m.market->RequestRTData(hk);
    m.market->RequestRTData(us);
    // Stops one tick before the first change, while the pulled data still counts as ready.
    m.clock.Advance(29000);
    ASSERT_TRUE(m.market->IsRTDataReady(hk));

    m.clock.Advance(1000);  // first change
    auto changes = m.listener.Of("state");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].a, 1);
    EXPECT_EQ(changes[0].b, hostsim::MARKET_OPEN);
    EXPECT_EQ(changes[0].c, hostsim::MARKET_LUNCH_BREAK);
    EXPECT_EQ(changes[1].a, 2);
    EXPECT_EQ(changes[1].c, hostsim::MARKET_CLOSED) << "no lunch break in the US";
    EXPECT_EQ(m.market->StateOf(3), hostsim::MARKET_LUNCH_BREAK);
    EXPECT_FALSE(m.market->IsRTDataReady(hk)) << "pulled again after a change";
    EXPECT_FALSE(m.market->IsRTDataReady(us));

    // Keeps a copy of the quote, so the later comparison is against the values at the start of the
    // break.
    const auto hkAtLunch = *m.market->QuoteOf(hk);
    // The clock reaches 59 seconds, one tick short of the second change at 60.
    m.clock.Advance(29000);
    EXPECT_EQ(*m.market->QuoteOf(hk), hkAtLunch) << "nothing trades during the break";

    m.clock.Advance(2000);  // second change, then one tick
    EXPECT_EQ(m.market->StateOf(1), hostsim::MARKET_OPEN);
    EXPECT_EQ(m.market->StateOf(2), hostsim::MARKET_OPEN);
    // About thirty trading seconds ran before the break, so the last minute must have jumped to
    // the afternoon instead of going on from the morning's.
    const auto minutes = m.market->MinutesOf(hk);
    EXPECT_EQ(minutes.back().openedMins, TradingCalendar::AfternoonStart(1))
        << "the afternoon after the break";
    // Times are seconds since 1970 in UTC, so dividing by 86400 gives the day number the calendar
    // uses. The US session lies within one UTC day, which makes this hold.
    const auto usQuote = *m.market->QuoteOf(us);
    EXPECT_EQ(usQuote.time / 86400, TradingCalendar::NextTradingDay(TradingCalendar::kFirstDay))
        << "after the close the next trading day";
    // History fills indexes 0 to kHistoryBars - 1, so this index is the first simulated day, whose
    // close becomes the next day's last close.
    EXPECT_EQ(usQuote.lastClose, m.market->BarsOf(us, 2, 0).at(hostsim::StockSeries::kHistoryBars).close);
}

}  // namespace
