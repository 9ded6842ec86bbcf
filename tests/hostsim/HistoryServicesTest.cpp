// The history store and reference-data reads of the host's quote services and its K-line point queries:
// results at the call, answers after the delay, the arrays the host keeps, and a host that refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QuoteCallbackSpy.h"
#include "hostsim/services/SimHost.h"

namespace {

using hostsim::SimHost;
using hostsim::SimHostOptions;
using hosttest::QuoteCallbackSpy;

const GUID* const kPlugin = &PLUGIN_GUID_SELVANE;
// The second day is a Saturday, yet the point query still counts an item for it: two stocks at two
// points give four.
const wchar_t* const kPoints[] = {L"2026-02-25", L"2026-02-28"};

// With the manual clock, time moves only when a test advances it, so the moment of a delayed
// answer can be checked to the millisecond.
SimHostOptions Stepped() {
    SimHostOptions options;
    options.manualClock = true;
    options.heartbeatMs = 0;
    return options;
}

// The same stepped host, except that it turns down the calls of the Quote group.
SimHostOptions Refusing() {
    SimHostOptions options = Stepped();
    options.refused.insert(hostsim::AnswerGroup::Quote);
    return options;
}

// A K-line point query of 00700 and 00005 at two points, with one argument changed by the row.
struct PointsCall {
    const GUID* plugin = kPlugin;
    // When left empty, Call passes a null pointer. The counts are separate fields, so a row can
    // make count and array disagree.
    std::vector<INT64> ids;
    int stockCount = 2;
    const wchar_t* const* points = kPoints;
    int pointCount = 2;
    int klType = 2;
    int rehabType = 0;
    bool withCookie = true;
};

// One row of the table. A null change sends the default call as it is, and the options allow a row
// to choose a host that refuses.
struct PointsResultCase {
    const char* label;
    std::function<void(PointsCall&)> change;
    SimHostOptions options;
    int expected;
};

// Turns the row's flags into the pointers the host sees: no ids becomes a null array, and
// withCookie false becomes a null cookie, so the caller's variable then stays untouched.
int Call(SimHost& host, const PointsCall& call, int& cookie) {
    return host.QuoteRequest().RequestHisKLPoints(call.plugin, call.ids.empty() ? nullptr : call.ids.data(),
                                                  call.stockCount, call.points, call.pointCount, call.klType,
                                                  call.rehabType, 0, 0, call.withCookie ? &cookie : nullptr);
}

// Expected results: 0 for an accepted call, 4 for a foreign plugin, 9 for a bad argument and 10
// for a refusing host. A null stock array is accepted with a count of 0 but is a bad argument
// while the count is still 2.
const PointsResultCase kPointsResults[] = {
    {"Accepted", nullptr, Stepped(), 0},
    {"NoStocksAccepted", [](PointsCall& c) { c.ids.clear(), c.stockCount = 0; }, Stepped(), 0},
    {"AnotherPlugin", [](PointsCall& c) { c.plugin = &IID_IHostQuoteData; }, Stepped(), 4},
    {"NoCookie", [](PointsCall& c) { c.withCookie = false; }, Stepped(), 9},
    {"NegativeStockCount", [](PointsCall& c) { c.stockCount = -1; }, Stepped(), 9},
    {"StocksCountedButNotGiven", [](PointsCall& c) { c.ids.clear(); }, Stepped(), 9},
    {"NoTimePoint", [](PointsCall& c) { c.pointCount = 0; }, Stepped(), 9},
    {"TimePointsCountedButNotGiven", [](PointsCall& c) { c.points = nullptr; }, Stepped(), 9},
    {"KLineTypeFive", [](PointsCall& c) { c.klType = 5; }, Stepped(), 9},
    {"RehabTypeThree", [](PointsCall& c) { c.rehabType = 3; }, Stepped(), 9},
    {"Refused", nullptr, Refusing(), 10},
};

TEST(HostSimKLPointResults, AnswerAtTheCall) {
    for (const PointsResultCase& c : kPointsResults) {
        SCOPED_TRACE(c.label);
        // Each row gets its own host, as the options differ and nothing may carry over from the
        // row before.
        SimHost host(c.options);
        PointsCall call;
        call.ids = {host.QuoteData().GetStockIDByCode(L"00700", 1),
                    host.QuoteData().GetStockIDByCode(L"00005", 1)};
        // Must follow the filling of the ids, or rows that clear them would have them put back.
        if (c.change) c.change(call);
        int cookie = 0;
        EXPECT_EQ(Call(host, call, cookie), c.expected);
        // The cookie starts at 0 and must be set exactly when the call is accepted; a failed call
        // leaves it at 0.
        EXPECT_EQ(cookie != 0, c.expected == 0);
    }
}

// Attaches a callback spy to a stepped host for each test. The spy is declared after the host and
// so is destroyed first, which is why the destructor detaches it while both still exist.
class HostSimHistoryServices : public ::testing::Test {
protected:
    explicit HostSimHistoryServices(const SimHostOptions& options = Stepped()) : m_host(options) {
        m_host.AttachPlugin(m_spy);
        m_tencent = m_host.QuoteData().GetStockIDByCode(L"00700", 1);
    }
    ~HostSimHistoryServices() override { m_host.DetachPlugin(); }

    SimHost m_host;
    QuoteCallbackSpy m_spy;
    INT64 m_tencent = 0;
};

TEST_F(HostSimHistoryServices, PointsAreAnsweredAfterTheDelayWithAnItemPerStockAndPoint) {
    PointsCall call;
    call.ids = {m_tencent, m_host.QuoteData().GetStockIDByCode(L"00005", 1)};
    int cookie = 0;
    ASSERT_EQ(Call(m_host, call, cookie), 0);
    // One millisecond short of the answer delay nothing may have arrived; the next single
    // millisecond brings the answer.
    m_host.ManualClock()->Advance(m_host.Market().Options().answerMs - 1);
    EXPECT_TRUE(m_spy.Of("OnHisKLPointsResult").empty());
    m_host.ManualClock()->Advance(1);
    const auto answers = m_spy.Of("OnHisKLPointsResult");
    ASSERT_EQ(answers.size(), 1u);
    // The answer carries the cookie given at the call, which ties it to its request, and the item
    // count: 2 stocks times 2 points is 4.
    EXPECT_EQ(answers[0].numbers, (std::vector<long long>{cookie, 4}));
    EXPECT_EQ(m_host.Recorder().Count("IQuoteInfoCallback::OnHisKLPointsResult"), 1u);
}

// The host owns the arrays it hands out, so the test frees none of them. It makes five different
// reads first and looks at the contents only afterwards, which would show a buffer shared between
// them.
TEST_F(HostSimHistoryServices, ArraysOfOneReadSurviveTheOtherReads) {
    IHostQuoteData& data = m_host.QuoteData();
    int* dates = nullptr;
    int dateCount = 0;
    const std::wstring start = L"2026-02-23", end = L"2026-02-27";
    data.GetTradeDates(1, start.c_str(), end.c_str(), &dates, &dateCount);
    // Monday the 23rd to Friday the 27th, with both ends included, gives five trade dates.
    ASSERT_EQ(dateCount, 5);
    HostKLItem* bars = nullptr;
    int barCount = 0, hasNext = 0, nextTime = 0;
    // The limit of 2 cuts the range short, so hasNext becomes 1 and nextTime names the first bar
    // left out. That is bars[2] of the market's own read further down, which passes 0 as its last
    // argument and reaches past the second bar.
    ASSERT_TRUE(data.GetHistoryKL(1, m_tencent, 2, 0, start.c_str(), end.c_str(), 2, &hasNext, &nextTime,
                                  &bars, &barCount));
    ASSERT_EQ(barCount, 2);
    EXPECT_EQ(hasNext, 1);
    HostStockListItem** list = nullptr;
    int listCount = 0;
    data.GetStockList(1, 5, &list, &listCount);
    ASSERT_EQ(listCount, 1);
    HostExRightItem* events = nullptr;
    int eventCount = 0;
    ASSERT_TRUE(data.GetExRightInfo(&m_tencent, 1, &events, &eventCount));
    INT64* days = nullptr;
    int dayCount = 0;
    ASSERT_TRUE(data.GetSuspendDays(m_tencent, nullptr, nullptr, &days, &dayCount));
    // Every array still holds what its read gave.
    EXPECT_EQ(dates[0], 20260223);
    // Dates come back as plain numbers, year, month and day in a row: 2026-02-27 is 20260227.
    EXPECT_EQ(dates[4], 20260227);
    EXPECT_EQ(bars[1].Time,
              m_host.Market().HistoryKLinesOf(m_tencent, 2, 0, &start, &end, 0)->bars[1].bar.time);
    EXPECT_EQ(nextTime, m_host.Market().HistoryKLinesOf(m_tencent, 2, 0, &start, &end, 0)->bars[2].bar.time);
    EXPECT_EQ(std::wstring(list[0]->StockCode), L"13999");
    EXPECT_EQ(list[0]->OwnerStockID, m_tencent);
    EXPECT_EQ(events[0].StockID, m_tencent);
    EXPECT_EQ(events[0].CashDivDivisor, 10u);
}

TEST_F(HostSimHistoryServices, ReadsWithoutTheirOutputsOrWithBadCountsFail) {
    IHostQuoteData& data = m_host.QuoteData();
    HostKLItem* bars = nullptr;
    // The count starts at 7 so that the 0 expected after the failed read proves that the call
    // reset it.
    int count = 7, hasNext = 0, nextTime = 0;
    EXPECT_FALSE(
        data.GetHistoryKL(1, m_tencent, 2, 0, nullptr, nullptr, 0, nullptr, &nextTime, &bars, &count));
    EXPECT_EQ(count, 0);
    // The same stock asked for under market 2 instead of 1 fails, even though every output is
    // given.
    EXPECT_FALSE(
        data.GetHistoryKL(2, m_tencent, 2, 0, nullptr, nullptr, 0, &hasNext, &nextTime, &bars, &count))
        << "a stock of another market";
    HostExRightItem* events = nullptr;
    EXPECT_FALSE(data.GetExRightInfo(&m_tencent, -1, &events, &count));
    EXPECT_FALSE(data.GetExRightInfo(nullptr, 2, &events, &count));
    // A null array is fine when the count is 0: the read succeeds with an empty result. With a
    // count of 2 the same null fails.
    EXPECT_TRUE(data.GetExRightInfo(nullptr, 0, &events, &count));
    EXPECT_EQ(events, nullptr);
    EXPECT_EQ(count, 0);
    INT64* days = nullptr;
    // Fails for want of somewhere to put the count; the next call has all its outputs but a stock
    // id of 0.
    EXPECT_FALSE(data.GetSuspendDays(m_tencent, nullptr, nullptr, &days, nullptr));
    EXPECT_FALSE(data.GetSuspendDays(0, nullptr, nullptr, &days, &count));
    // Any non-null value will do, since it is never dereferenced. It shows that the read clears
    // the array pointer even when the count output is missing.
    int* dates = reinterpret_cast<int*>(&count);
    data.GetTradeDates(1, nullptr, nullptr, &dates, nullptr);
    EXPECT_EQ(dates, nullptr);
}

class HostSimRefusingHistoryServices : public HostSimHistoryServices {
protected:
    // Hands the refusing options to the base fixture, which otherwise builds a host that accepts.
    HostSimRefusingHistoryServices() : HostSimHistoryServices(Refusing()) {}
};

TEST_F(HostSimRefusingHistoryServices, EveryReadFails) {
    IHostQuoteData& data = m_host.QuoteData();
    int* dates = nullptr;
    int count = 7;
    // The test takes no result from this read or from GetStockList, so the refusal is seen in the
    // outputs alone: a null array and, here, a count brought from 7 to 0. The other reads report
    // it by returning false.
    data.GetTradeDates(1, nullptr, nullptr, &dates, &count);
    EXPECT_EQ(dates, nullptr);
    EXPECT_EQ(count, 0);
    HostStockListItem** list = nullptr;
    data.GetStockList(1, 3, &list, &count);
    EXPECT_EQ(list, nullptr);
    HostExRightItem* events = nullptr;
    EXPECT_FALSE(data.GetExRightInfo(&m_tencent, 1, &events, &count));
    HostKLItem* bars = nullptr;
    int hasNext = 0, nextTime = 0;
    EXPECT_FALSE(
        data.GetHistoryKL(1, m_tencent, 2, 0, nullptr, nullptr, 0, &hasNext, &nextTime, &bars, &count));
    INT64* days = nullptr;
    EXPECT_FALSE(data.GetSuspendDays(m_tencent, nullptr, nullptr, &days, &count));
}

}  // namespace
