/*
 * Puts queries for orders, deals, account, positions and history to a simulated broker whose time
 * is moved by hand. A query is accepted or refused at the call, and the answer to an accepted one
 * reaches the fixture's listener once the clock has moved on by the answer delay. AnswerTo does
 * that waiting and finds the answer by its cookie. The range tests build a fresh broker per case,
 * so orders and time do not carry over between cases.
 */
#include <gtest/gtest.h>

#include "BrokerFixture.h"
#include "hostsim/broker/AccountSeed.h"

namespace brokertest {
namespace {

// 2023-11-15 10:00:00 in Hong Kong.
constexpr std::int64_t kStartUnixMs = 1700013600000;
constexpr std::int64_t kHourMs = 3600 * 1000;

// Fixes today as 2023-11-15, which the time ranges and the history days below are counted from.
BrokerOptions AtTen() {
    BrokerOptions options;
    options.startUnixMs = kStartUnixMs;
    return options;
}

// The answer to the query just made.
Heard AnswerTo(BrokerFixture& f, const Submitted& submitted) {
    // This is an EXPECT because ASSERT cannot be used in a function that returns a value. A
    // refused query therefore runs on and also reports that no answer came.
    EXPECT_TRUE(submitted.accepted);
    // Drops whatever was heard earlier, so a test must check earlier events before it calls this.
    f.listener.heard.clear();
    // Advances by exactly the answer delay, so an answer that comes even 1 ms later counts as
    // missing.
    f.clock.Advance(f.broker->Options().answerMs);
    for (const Heard& heard : f.listener.heard) {
        // Orders placed in the meantime may be heard in the same step, so the position in the list
        // says nothing and the cookie decides.
        if (heard.cookie == submitted.cookie) {
            return heard;
        }
    }
    ADD_FAILURE() << "no answer";
    return {};
}

struct TimeRangeCase {
    const char* name;
    const wchar_t* start;
    const wchar_t* end;
    std::vector<std::int64_t> hours;  // the hours of the orders listed
};

// Ranges are compared in whole seconds: the order booked at 11:00:00.020 still falls within an end
// of 11:00:00, while a start of 10:00:01 leaves out the one of 10:00:00.
const TimeRangeCase kTimeRanges[] = {
    {"no range lists every order of today", L"", L"", {10, 11, 12}},
    {"from a time of day", L"10:30:00", L"", {11, 12}},
    {"up to a time of day, both ends included", L"", L"11:00:00", {10, 11}},
    {"between two dates and times", L"2023-11-15 10:00:01", L"2023-11-15 12:00:00", {11, 12}},
    {"a text that is no time leaves its end open", L"half past ten", L"11:00:00", {10, 11}},
    {"a time of 24 hours is no time", L"24:00:00", L"", {10, 11, 12}},
    {"an end before the start lists nothing", L"12:00:00", L"10:00:00", {}},
};

TEST(BrokerQueries, TodaysOrdersAreListedWithinTheTimeRange) {
    for (const TimeRangeCase& c : kTimeRanges) {
        SCOPED_TRACE(c.name);
        BrokerFixture f(AtTen());
        // Booked at 10:00:00, 11:00:00 and 12:00:00 (and 20 ms).
        for (int i = 0; i < 3; ++i) {
            f.Buy(kBid, 100);
            f.clock.Advance(kHourMs);
        }
        Heard answer = AnswerTo(f, f.broker->QueryOrders(kHKRealAccount, c.start, c.end));
        EXPECT_EQ(answer.what, "orders");
        std::vector<std::int64_t> hours;
        for (const BrokerOrder& order : answer.orders) {
            // submittedTime is in seconds, so the start is brought down from milliseconds first.
            // The second order gives 10 + 3600 / 3600 = 11.
            hours.push_back(10 + (order.submittedTime - kStartUnixMs / 1000) / 3600);
        }
        EXPECT_EQ(hours, c.hours);
    }
}

TEST(BrokerQueries, DealsAccountAndPositionsAreAnsweredAsTheyAreWhenAnswered) {
    BrokerFixture f(AtTen());
    Submitted deals = f.broker->QueryDeals(kHKRealAccount);
    f.Buy(kAsk, 100);  // answered after the query, numbered and filled later
    Heard answer = AnswerTo(f, deals);
    EXPECT_TRUE(answer.deals.empty());
    f.Settle();
    answer = AnswerTo(f, f.broker->QueryDeals(kHKRealAccount));
    // Both sides come from the broker, so two empty lists would agree as well; the size check
    // after it rules that out.
    EXPECT_EQ(answer.deals, f.broker->Deals(kHKRealAccount));
    EXPECT_EQ(answer.deals.size(), 1u);

    answer = AnswerTo(f, f.broker->QueryAccount(kHKRealAccount));
    EXPECT_EQ(answer.what, "account");
    EXPECT_EQ(answer.figures, f.broker->Figures(kHKRealAccount));
    answer = AnswerTo(f, f.broker->QueryPositions(kUSRealAccount));
    EXPECT_EQ(answer.what, "positions");
    EXPECT_EQ(answer.account, kUSRealAccount);
    EXPECT_EQ(answer.positions, f.broker->Positions(kUSRealAccount));
}

struct DateRangeCase {
    const char* name;
    const wchar_t* start;
    const wchar_t* end;
    int days;  // how many of the five history days are listed
};

// The five trading days before Wednesday 2023-11-15: 11-08 to 11-10 and 11-13, 11-14.
const DateRangeCase kDateRanges[] = {
    {"no range lists every day", L"", L"", 5},
    {"one day", L"2023-11-14", L"2023-11-14", 1},
    {"a range over the weekend", L"2023-11-10", L"2023-11-13", 2},
    {"from a day on", L"2023-11-09", L"", 4},
    {"up to a day", L"", L"2023-11-08", 1},
    {"today is not history", L"2023-11-15", L"", 0},
    {"an end before the start", L"2023-11-14", L"2023-11-08", 0},
};

// Each history day holds three orders and three deals. The range from Friday 11-10 to Monday 11-13
// covers two trading days and so gives six of each.
TEST(BrokerQueries, HistoryIsListedWithinTheDateRange) {
    for (const DateRangeCase& c : kDateRanges) {
        SCOPED_TRACE(c.name);
        BrokerFixture f(AtTen());
        Heard orders = AnswerTo(f, f.broker->QueryHistoryOrders(kHKRealAccount, c.start, c.end));
        EXPECT_EQ(orders.what, "his-orders");
        EXPECT_EQ(orders.orders.size(), 3u * static_cast<std::size_t>(c.days));
        Heard deals = AnswerTo(f, f.broker->QueryHistoryDeals(kHKRealAccount, c.start, c.end));
        EXPECT_EQ(deals.what, "his-deals");
        EXPECT_EQ(deals.deals.size(), 3u * static_cast<std::size_t>(c.days))
            << "two of the buy, one of the sell";
    }
}

TEST(BrokerQueries, AHistoryRangeThatIsNoDateIsRefusedAtTheCall) {
    BrokerFixture f(AtTen());
    // History takes plain dates only: a text with a time of day, which the query for today's
    // orders accepts, is refused here.
    for (const wchar_t* bad : {L"2023/11/14", L"2023-02-30", L"20231114", L"2023-11-14 10:00:00", L" "}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
        Submitted orders = f.broker->QueryHistoryOrders(kHKRealAccount, bad, L"");
        EXPECT_FALSE(orders.accepted);
        EXPECT_EQ(orders.refusal, BROKER_REFUSED_BAD_PARAM);
        Submitted deals = f.broker->QueryHistoryDeals(kUSRealAccount, L"", bad);
        EXPECT_FALSE(deals.accepted);
        EXPECT_EQ(deals.refusal, BROKER_REFUSED_BAD_PARAM);
    }
    // Lets any delayed work run, to show that a refused query leaves no answer behind.
    f.Settle();
    EXPECT_TRUE(f.listener.heard.empty());
}

TEST(BrokerQueries, ASilentBrokerNeverAnswersAQuery) {
    BrokerOptions options = AtTen();
    options.answers = AnswerMode::Silent;
    BrokerFixture f(options);
    EXPECT_TRUE(f.broker->QueryPositions(kHKRealAccount).accepted);
    EXPECT_TRUE(f.broker->QueryHistoryOrders(kHKRealAccount, L"", L"").accepted);
    f.clock.Advance(60000);
    EXPECT_TRUE(f.listener.heard.empty());
}

}  // namespace
}  // namespace brokertest
