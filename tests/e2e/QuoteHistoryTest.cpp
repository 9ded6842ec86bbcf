// History K-lines, K-lines at time points and the reference data over TCP through the simulated host: every
// reply built from what the market and its reference data hold (the market's clock is stepped by hand on the
// plug-in's window thread, so it moves only when a test says so).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QuoteTestKit.h"
#include "common/TimeText.h"
#include "common/Utf8.h"
#include "hostsim/market/ReferenceData.h"
#include "hostsim/market/TradingCalendar.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

using namespace e2e;
using hostsim::BarRecord;
using testsupport::TcpClient;

// These values go both into the requests and into BarsOf, so that a reply and its expected bars
// come from the same series.
constexpr int kDayKLType = 2;
constexpr int kFiveMinuteKLType = 6;

std::wstring Wide(const std::string& text) {
    return Utf8ToWide(text.c_str());
}

// The time is written in the market's own zone as "2026-02-28 00:00:00", and its first ten
// characters are the date. Dates in this form sort as text, which the range test below relies on.
std::string DateText(int time, int market) {
    return MarketTime(time, market).substr(0, 10);
}

// The change of a bar's close against the bar before it in the market's series.
long long ChangeRate(const std::vector<BarRecord>& bars, std::size_t i) {
    // Multiplies before the integer division, so one percent is 1000: from 50000 to 50500 gives
    // 500 * 100000 / 50000 = 1000. The first bar has nothing before it and gets 0. The index must
    // be that of the whole series, since the first bar of a page is still measured against the bar
    // before the page.
    return i == 0 ? 0 : (bars[i].close - bars[i - 1].close) * 100000 / bars[i - 1].close;
}

// Every field of a 1024 item, keys in the order the reply writes them.
std::string HistoryItem(const std::vector<BarRecord>& bars, std::size_t i, int market) {
    // Numbers are written as quoted text by N. The index is passed instead of the bar because
    // ChangeRate needs the neighbour as well.
    const BarRecord& b = bars[i];
    return R"({"ChangeRate":)" + N(ChangeRate(bars, i)) + R"(,"Close":)" + N(b.close) + R"(,"High":)" +
           N(b.high) + R"(,"Low":)" + N(b.low) + R"(,"Open":)" + N(b.open) + R"(,"PERatio":)" + N(b.peRatio) +
           R"(,"Time":)" + Q(MarketTime(b.time, market)) + R"(,"Turnover":)" + N(b.turnover) +
           R"(,"TurnoverRate":)" + N(b.turnoverRate) + R"(,"Volume":)" + N(b.volume) + "}";
}

// The defaults ask for the day bars of 00700 over February 2026 in pages of seven; a test changes
// only what it is about. The same object then builds the request and the reply that echoes it, so
// the two cannot drift apart.
struct HistoryAsk {
    std::string code = "00700";
    int market = 1;
    int klType = kDayKLType;
    int rehabType = 1;
    // Kept as text because tests also send limits that no int can hold. Zero, a negative or a too
    // large number means no limit.
    std::string maxKLNum = "7";
    // Field numbers separated by commas: 1 is Time, 2 is Open, 3 is Close. Empty asks for every
    // field.
    std::string need;
    std::string start = "2026-02-02";
    std::string end = "2026-02-27";

    // The line end is not included: whoever passes the line to Send must add "\r\n". The order of
    // the fields matters to the reader, which stops at the first one it cannot read.
    std::string Line() const {
        return QuoteRequest(1024, R"("RehabType":)" + N(rehabType) + R"(,"KLType":)" + N(klType) +
                                      R"(,"Market":)" + N(market) + R"(,"StockCode":)" + Q(code) +
                                      R"(,"start_date":)" + Q(start) + R"(,"end_date":)" + Q(end) +
                                      R"(,"MaxKLNum":)" + Q(maxKLNum) + R"(,"NeedKLData":)" + Q(need));
    }
    // The request's values come back as they were sent, even dates that make no sense. The items
    // must be finished JSON, either a list or the word null. The lower-case date keys come last
    // because the keys are sorted with capitals first.
    std::string Body(const std::string& hasNext, const std::string& items,
                     const std::string& nextTime) const {
        return R"({"HasNext":)" + Q(hasNext) + R"(,"HistoryKLArr":)" + items + R"(,"KLType":)" + N(klType) +
               R"(,"Market":)" + N(market) + R"(,"MaxKLNum":)" + Q(maxKLNum) + R"(,"NeedKLData":)" + Q(need) +
               R"(,"NextKLTime":)" + Q(nextTime) + R"(,"RehabType":)" + N(rehabType) + R"(,"StockCode":)" +
               Q(code) + R"(,"end_date":)" + Q(end) + R"(,"start_date":)" + Q(start) + "}";
    }
};

// The request is held without its line end, which ExpectAnswers or Ask takes care of.
struct AnswerCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: no reply
};

// The plug-in in the simulated host, one client connected, a minute of trading behind the market.
class QuoteHistory : public Connected {
protected:
    std::int64_t TradedMs() const override { return 60000; }
    // The plug-in goes before the service stand-in it may have been given.
    void TearDown() override {
        m_client.reset();
        m_plugin.reset();
    }
    // Built anew on each call from the current market and gone at the end of the statement, so
    // what is needed for longer has to be copied out.
    hostsim::ReferenceData Reference() { return hostsim::ReferenceData(Market()); }
    // Taking the array by reference lets the compiler find its length. The cases share one
    // connection and run in order, so a reply that a silent case should not have had fails there,
    // before the next case can mistake it for its own. The market is not stepped, so every
    // expected reply has to come without market time passing.
    template <std::size_t n>
    void ExpectAnswers(const AnswerCase (&cases)[n]) {
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.reply.empty()) {
                ASSERT_TRUE(m_client->Send(c.request + "\r\n"));
                EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
            } else {
                EXPECT_EQ(Ask(c.request), c.reply);
            }
        }
    }
    // Sends K-line point requests that reach the host and lets the market answer them.
    void SendPointsAndAnswer(const std::string& lines, std::size_t requests = 1) {
        // The count is taken before sending, so that earlier calls do not satisfy the wait.
        // Requests are counted at the host, not by line: a line the plug-in refuses must not be
        // included, or the wait runs out.
        const std::size_t before = Calls("IHostQuoteRequest::RequestHisKLPoints");
        ASSERT_TRUE(m_client->Send(lines));
        ASSERT_TRUE(Host().Recorder().WaitForCount("IHostQuoteRequest::RequestHisKLPoints", before + requests,
                                                   std::chrono::seconds(5)));
        // The answer delay starts when the host gets the request. Stepping before the wait above
        // could move the clock too early and leave the answer pending for good.
        Step(Host().Market().Options().answerMs);
    }

    // A shared_ptr<void> keeps the deleter of the type it was made from, so CookieReuse, defined
    // further down, can be held here without being known.
    std::shared_ptr<void> m_serviceStandIn;  // a service given to the plug-in outlives it
};

// --- 1024 history K-lines ---

TEST_F(QuoteHistory, HistoryPagesFollowNextKLTimeThroughTheBarsOfTheRange) {
    HistoryAsk ask;
    // The whole series is fetched, not just the range, because the change of the first bar in the
    // range needs the bar before it.
    const std::vector<BarRecord> bars = Market().BarsOf(Id(), ask.klType, ask.rehabType);
    std::vector<std::size_t> inRange;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const std::string day = DateText(bars[i].time, 1);
        if (day >= ask.start && day <= ask.end) inRange.push_back(i);
    }
    ASSERT_EQ(inRange.size(), 20u);  // the weekdays of February 2026 from the 2nd on
    // The 7 here must match the default maxKLNum. Twenty bars make pages starting at 0, 7 and 14,
    // with 7, 7 and 6 bars.
    for (std::size_t from = 0; from < inRange.size(); from += 7) {
        SCOPED_TRACE(from);
        std::vector<std::string> items;
        for (std::size_t k = from; k < inRange.size() && k < from + 7; ++k)
            items.push_back(HistoryItem(bars, inRange[k], 1));
        // For the last page 14 + 7 = 21 is not below 20, so HasNext is "0" and the next time is
        // empty.
        const bool more = from + 7 < inRange.size();
        const std::string next = more ? MarketTime(bars[inRange[from + 7]].time, 1) : "";
        EXPECT_EQ(Ask(ask.Line()), QuoteReply(1024, "0", "", ask.Body(more ? "1" : "0", Arr(items), next)));
        // The next time is a full date and time, so this also checks that start_date accepts that
        // form, includes the bar at that very time and is echoed unchanged.
        ask.start = next;
    }
}

TEST_F(QuoteHistory, HistoryOfTheDayIncludesTodaysBarsAndNeedKLDataPicksFields) {
    HistoryAsk ask;
    ask.klType = kFiveMinuteKLType;
    ask.rehabType = 0;
    ask.start = "2026-03-02";
    ask.end = "2026-03-02";
    ask.maxKLNum = "0";
    ask.need = "3,2";
    // Twenty minutes on top of the one minute the fixture has already traded make 21.
    Step(20 * 60 * 1000);
    const std::vector<BarRecord> bars = Market().BarsOf(Id(), ask.klType, ask.rehabType);
    std::vector<std::string> items;
    for (const BarRecord& bar : bars) {
        // Start and end are the same day, so both ends of the range have to be inclusive for any
        // bar to come back.
        if (DateText(bar.time, 1) == ask.start)
            items.push_back(R"({"Close":)" + N(bar.close) + R"(,"Open":)" + N(bar.open) + "}");
    }
    // Four full five-minute bars cover 20 minutes, and the fifth is the one still being built in
    // minute 21. Its presence shows that unfinished bars are part of the history.
    ASSERT_EQ(items.size(), 5u);  // the first 21 minutes of the first trading day
    EXPECT_EQ(Ask(ask.Line()), QuoteReply(1024, "0", "", ask.Body("0", Arr(items), "")));
}

TEST_F(QuoteHistory, HistoryLimitsThatAreNotPositiveOrTooLargeGiveEveryBar) {
    // The last limit does not fit a 32-bit integer.
    for (const char* limit : {"0", "-3", "99999999999"}) {
        SCOPED_TRACE(limit);
        HistoryAsk ask;
        ask.maxKLNum = limit;
        // With only Time in the items, counting that key counts the bars.
        ask.need = "1";
        const auto reply = Ask(ask.Line());
        ASSERT_TRUE(reply.has_value());
        // NextKLTime is not counted by mistake, because the searched text starts with the quote
        // directly before Time.
        EXPECT_EQ(e2e::CountOf(*reply, R"("Time":)"), 20u);
        EXPECT_NE(reply->find(R"("HasNext":"0")"), std::string::npos);
    }
}

// Returns a copy, so a table row can build the request and its echoed body from the same change.
// Asking for Time alone keeps the replies short.
HistoryAsk Changed(const std::function<void(HistoryAsk&)>& change) {
    HistoryAsk ask;
    ask.need = "1";
    change(ask);
    return ask;
}

// The stock is looked up first: one that is unknown or was never read gives 402. A known stock
// with a type or date the host cannot serve gives 400, and a valid range without bars succeeds
// with null. A numeric KLType ends in 402 and not 400, because the reader stops there, before it
// comes to the stock code.
const AnswerCase kHistoryCases[] = {
    {"UnknownStockIs402", Changed([](HistoryAsk& a) { a.code = "99999"; }).Line(),
     QuoteReply(1024, "402", "找不到股票！")},
    {"StockOfAnotherMarketIs402", Changed([](HistoryAsk& a) { a.market = 2; }).Line(),
     QuoteReply(1024, "402", "找不到股票！")},
    {"NumericStockCodeIs402",
     QuoteRequest(1024, R"("RehabType":"1","KLType":"2","Market":"1","StockCode":700)"),
     QuoteReply(1024, "402", "找不到股票！")},
    {"KLineTypeFiveHasNoHistory", Changed([](HistoryAsk& a) { a.klType = 5; }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"NegativeKLineTypeHasNoHistory", Changed([](HistoryAsk& a) { a.klType = -2; }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"RehabTypeThreeHasNoHistory", Changed([](HistoryAsk& a) { a.rehabType = 3; }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"MalformedStartHasNoHistory", Changed([](HistoryAsk& a) { a.start = "2026-2-2"; }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"ImpossibleEndHasNoHistory", Changed([](HistoryAsk& a) { a.end = "2026-02-30"; }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"HugeDateHasNoHistory", Changed([](HistoryAsk& a) { a.end = std::string(5000, '9'); }).Line(),
     QuoteReply(1024, "400", "本地无数据！")},
    {"ReversedRangeIsEmpty",
     Changed([](HistoryAsk& a) { a.start = "2026-02-27", a.end = "2026-02-02"; }).Line(),
     QuoteReply(1024, "0", "", Changed([](HistoryAsk& a) {
                                   // A reversed range is no error: the dates come back as sent,
                                   // neither swapped nor refused.
                                   a.start = "2026-02-27", a.end = "2026-02-02";
                               }).Body("0", "null", ""))},
    {"AWeekendIsEmpty", Changed([](HistoryAsk& a) { a.start = "2026-02-28", a.end = "2026-03-01"; }).Line(),
     QuoteReply(1024, "0", "", Changed([](HistoryAsk& a) {
                                   // The 28th is a Saturday and the 1st a Sunday, so the range is
                                   // well formed but has no day bar.
                                   a.start = "2026-02-28", a.end = "2026-03-01";
                               }).Body("0", "null", ""))},
    {"MissingVersionIsNotAnswered", R"({"Protocol":"1024","ReqParam":{"Market":"1","StockCode":"00700"}})",
     ""},
    {"NumericKLTypeLeavesTheStockUnread",
     QuoteRequest(1024, R"("RehabType":"1","KLType":2,"Market":"1","StockCode":"00700")"),
     QuoteReply(1024, "402", "找不到股票！")},
};

TEST_F(QuoteHistory, HistoryAnswersWithoutBars) {
    ExpectAnswers(kHistoryCases);
}

// A failed read must use up only its own request. If it dropped or blocked the queue, the second
// reply would be missing or would carry the wrong error.
TEST_F(QuoteHistory, AFailedReadOfTheFirstWaitingRequestLeavesTheSecondItsBars) {
    HistoryAsk good;
    good.need = "1";
    good.start = "2026-02-27";
    HistoryAsk bad = good;
    bad.klType = 5;
    // Both lines go out in one write, so that the second can already be waiting while the first is
    // handled. The replies must keep the order of the requests.
    ASSERT_TRUE(m_client->Send(bad.Line() + "\r\n" + good.Line() + "\r\n"));
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1024, "400", "本地无数据！"));
    const std::vector<BarRecord> bars = Market().BarsOf(Id(), kDayKLType, 1);
    std::string item;
    for (const BarRecord& bar : bars) {
        // The range is the single day of the 27th, so exactly one day bar is expected, well below
        // the limit of seven.
        if (DateText(bar.time, 1) == "2026-02-27") item = R"({"Time":)" + Q(MarketTime(bar.time, 1)) + "}";
    }
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1024, "0", "", good.Body("0", "[" + item + "]", "")));
}

// --- 1038 K-lines at time points ---

struct PointsAsk {
    // Each pair is a market and a code. The default has two markets, so a reply also shows that
    // every stock is read from its own market.
    std::vector<std::pair<int, std::string>> stocks = {{1, "00700"}, {3, "600519"}};
    // The 25th is a trading day and the 28th a Saturday, so the second point is the one on which
    // NoDataMode shows.
    std::string points = "2026-02-25,2026-02-28";
    int klType = kDayKLType;
    std::string maxKLNum = "0";
    // What a point without a bar gets: "0" an invalid item, "1" the bar before it, "2" the bar
    // after it.
    std::string noDataMode = "1";
    std::string need = "2";

    // Serves the request and the echo alike. Without stocks Arr gives null, so the request then
    // sends null as well.
    std::string StockArr() const {
        std::vector<std::string> items;
        for (const auto& [market, code] : stocks)
            items.push_back(R"({"Market":)" + N(market) + R"(,"StockCode":)" + Q(code) + "}");
        return Arr(items);
    }
    std::string Line() const {
        // Cookie and RehabType are fixed. RehabType "0" means unadjusted prices, so expected bars
        // must be fetched from BarsOf with 0.
        return QuoteRequest(1038, R"("Cookie":"4","RehabType":"0","KLType":)" + N(klType) +
                                      R"(,"MaxKLNum":)" + Q(maxKLNum) + R"(,"NoDataMode":)" + Q(noDataMode) +
                                      R"(,"TimePoints":)" + Q(points) + R"(,"NeedKLData":)" + Q(need) +
                                      R"(,"StockArr":)" + StockArr());
    }
    // Here answered is the finished JSON of the answered stocks, while StockArr echoes all stocks
    // asked for, even when a limit cuts the answer short.
    std::string Body(const std::string& hasNext, const std::string& answered) const {
        return R"({"Cookie":"4","HasNext":)" + Q(hasNext) + R"(,"KLType":)" + N(klType) + R"(,"MaxKLNum":)" +
               Q(maxKLNum) + R"(,"NeedKLData":)" + Q(need) + R"(,"NoDataMode":)" + Q(noDataMode) +
               R"(,"RehabType":"0","StockArr":)" + StockArr() + R"(,"StockHistoryKLArr":)" + answered +
               R"(,"TimePoints":)" + Q(points) + "}";
    }
};

// The day bar of a date in the market's series, or null.
std::optional<BarRecord> DayBar(const std::vector<BarRecord>& bars, const std::string& date, int market) {
    // Hands back a copy of the first match, so the result stays valid after the series is gone.
    for (const BarRecord& bar : bars) {
        if (DateText(bar.time, market) == date) return bar;
    }
    return std::nullopt;
}

// Fits requests with NeedKLData "2": Open is the only bar field, and DataValid and TimePoint come
// along without being asked for. The point is the text as sent and not the bar's date, so a
// Saturday answered with Friday's bar still reads 2026-02-28.
std::string PointItem(const std::string& point, const std::optional<BarRecord>& bar) {
    return R"({"DataValid":)" + N(bar ? 1 : 0) + R"(,"Open":)" + N(bar ? bar->open : 0) + R"(,"TimePoint":)" +
           Q(point) + "}";
}

TEST_F(QuoteHistory, PointsAreAnsweredAfterTheAnswerDelayWithTheBarsThatCoverThem) {
    PointsAsk ask;
    // Ask would wait for a reply that cannot come before the market's clock is moved, so the line
    // is only sent.
    ASSERT_TRUE(m_client->Send(ask.Line() + "\r\n"));
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::RequestHisKLPoints", 1, std::chrono::seconds(5)));
    // The host has the request but no market time has passed, so nothing may have been answered
    // yet.
    ASSERT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
    // One millisecond short of the delay and then the last one: together the two steps find the
    // exact moment of the answer.
    Step(Host().Market().Options().answerMs - 1);
    ASSERT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
    Step(1);
    std::vector<std::string> answered;
    // The reply lists the stocks in the order of the request, each with its points in the order
    // they were sent.
    for (const auto& [market, code] : ask.stocks) {
        const std::vector<BarRecord> bars = Market().BarsOf(Id(Wide(code), market), kDayKLType, 0);
        // A Saturday has no day bar: NoDataMode 1 takes the Friday's.
        answered.push_back(R"({"HistoryKLArr":[)" +
                           PointItem("2026-02-25", DayBar(bars, "2026-02-25", market)) + "," +
                           PointItem("2026-02-28", DayBar(bars, "2026-02-27", market)) + R"(],"Market":)" +
                           N(market) + R"(,"StockCode":)" + Q(code) + "}");
    }
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1038, "0", "", ask.Body("0", Arr(answered))));
}

TEST_F(QuoteHistory, PointsWithoutBarGiveInvalidItemsAndEveryFieldWhenNeedKLDataIsEmpty) {
    PointsAsk ask;
    ask.stocks = {{1, "00700"}};
    // The first point carries a time of day. A day bar covers its whole day, so 10:00 on the 27th
    // finds the bar of the 27th.
    ask.points = "2026-02-27 10:00:00,2026-02-28";
    ask.noDataMode = "0";
    ask.need = "";
    SendPointsAndAnswer(ask.Line() + "\r\n");
    const std::vector<BarRecord> bars = Market().BarsOf(Id(), kDayKLType, 0);
    // An index is searched for and not just the bar, because ChangeRate needs the one before it.
    // The loop has no end check and relies on the series holding the 27th.
    std::size_t i = 0;
    while (DateText(bars[i].time, 1) != "2026-02-27") ++i;
    const BarRecord& b = bars[i];
    // These are the fields of a 1024 item with DataValid and TimePoint sorted in between, so
    // HistoryItem cannot be used. Time is the bar's own, TimePoint the text of the request.
    const std::string valid = R"({"ChangeRate":)" + N(ChangeRate(bars, i)) + R"(,"Close":)" + N(b.close) +
                              R"(,"DataValid":"1","High":)" + N(b.high) + R"(,"Low":)" + N(b.low) +
                              R"(,"Open":)" + N(b.open) + R"(,"PERatio":)" + N(b.peRatio) + R"(,"Time":)" +
                              Q(MarketTime(b.time, 1)) + R"(,"TimePoint":"2026-02-27 10:00:00","Turnover":)" +
                              N(b.turnover) + R"(,"TurnoverRate":)" + N(b.turnoverRate) + R"(,"Volume":)" +
                              N(b.volume) + "}";
    // An item without a bar still has every field. All numbers are "0", and Time is the point
    // itself, filled up with midnight.
    const std::string invalid =
        R"({"ChangeRate":"0","Close":"0","DataValid":"0","High":"0","Low":"0","Open":"0","PERatio":"0","Time":")" +
        std::string("2026-02-28 00:00:00") +
        R"(","TimePoint":"2026-02-28","Turnover":"0","TurnoverRate":"0","Volume":"0"})";
    EXPECT_EQ(m_client->ReadMessage(),
              QuoteReply(1038, "0", "",
                         ask.Body("0", R"([{"HistoryKLArr":[)" + valid + "," + invalid +
                                           R"(],"Market":"1","StockCode":"00700"}])")));
}

TEST_F(QuoteHistory, APointsLimitAnswersWholeStocksAndTellsOfMore) {
    PointsAsk ask;
    ask.stocks = {{1, "00700"}, {1, "00005"}, {1, "00001"}, {1, "02800"}};
    ask.maxKLNum = "4";  // two stocks of two points; the plug-in sends three
    ask.noDataMode = "2";
    SendPointsAndAnswer(ask.Line() + "\r\n");
    std::vector<std::string> answered;
    // The limit of 4 bars divided by 2 points leaves room for two whole stocks. A stock is never
    // split, and HasNext "1" tells that others were left out.
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& [market, code] = ask.stocks[s];
        const std::vector<BarRecord> bars = Market().BarsOf(Id(Wide(code), market), kDayKLType, 0);
        // NoDataMode 2: the Saturday takes the Monday's bar, today's.
        answered.push_back(R"({"HistoryKLArr":[)" +
                           PointItem("2026-02-25", DayBar(bars, "2026-02-25", market)) + "," +
                           PointItem("2026-02-28", DayBar(bars, "2026-03-02", market)) + R"(],"Market":)" +
                           N(market) + R"(,"StockCode":)" + Q(code) + "}");
    }
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1038, "0", "", ask.Body("1", Arr(answered))));
    const auto calls = Host().Recorder().CallsOf("IHostQuoteRequest::RequestHisKLPoints");
    ASSERT_EQ(calls.size(), 1u);
    // In order: stocks, time points, K-line type, rehab type, NoDataMode and limit. Three stocks
    // are sent although two fit, which is how the plug-in can tell that there are more; the fourth
    // is not asked for.
    EXPECT_EQ(calls[0].numbers, (std::vector<long long>{3, 2, kDayKLType, 0, 2, 4}));
}

// Like Changed above, but the request keeps its default NeedKLData.
PointsAsk PointsChanged(const std::function<void(PointsAsk&)>& change) {
    PointsAsk ask;
    change(ask);
    return ask;
}

// Apart from the K-line type, which the host refuses, these requests fail in the plug-in's own
// checks. A numeric KLType is reported as missing time points, because the reader stops before it
// reaches them.
const AnswerCase kPointsCases[] = {
    {"CommasOnlyAreNoTimePoint", PointsChanged([](PointsAsk& a) { a.points = ",,,"; }).Line(),
     QuoteReply(1038, "400", "无时间点!")},
    {"SixTimePointsAreTooMany", PointsChanged([](PointsAsk& a) {
                                    // Six valid dates, so only their number can be the reason for
                                    // the refusal.
                                    a.points =
                                        "2026-02-23,2026-02-24,2026-02-25,2026-02-26,2026-02-27,2026-03-02";
                                }).Line(),
     QuoteReply(1038, "400", "时间点过多!")},
    // A string, not a literal, assigned: GCC 12 at -O3 takes the literal's copy for an overlapping one.
    {"ALimitBelowThePointsIsRefused",
     PointsChanged([](PointsAsk& a) { a.maxKLNum = std::string("1"); }).Line(),
     QuoteReply(1038, "400", "数据最多返回限制不可小于时间点个数!")},
    {"UnknownStocksAreNamed", PointsChanged([](PointsAsk& a) {
                                  // 00700 is known in market 1 but not in market 2, so it is named
                                  // once, for the last entry. The message gives codes without
                                  // their markets and puts a comma after each, the last one
                                  // included.
                                  a.stocks = {{1, "A"}, {1, "00700"}, {2, "00700"}};
                              }).Line(),
     QuoteReply(1038, "402", "找不到股票：A,00700,")},
    {"KLineTypeFiveIsRefusedByTheHost", PointsChanged([](PointsAsk& a) { a.klType = 5; }).Line(),
     QuoteReply(1038, "400", "请求失败！")},
    {"MissingVersionIsNotAnswered", R"({"Protocol":"1038","ReqParam":{"TimePoints":"2026-02-25"}})", ""},
    {"NumericKLTypeLeavesTheTimePointsUnread",
     QuoteRequest(1038, R"("Cookie":"4","RehabType":"0","KLType":2,"MaxKLNum":"0","NoDataMode":"0",)"
                        R"("TimePoints":"2026-02-25","NeedKLData":"","StockArr":[])"),
     QuoteReply(1038, "400", "无时间点!")},
};

// The market's clock is not moved here, so the host's refusal has to reach the client at once and
// not after the answer delay.
TEST_F(QuoteHistory, PointsRequestsRefusedBeforeOrByTheHost) {
    ExpectAnswers(kPointsCases);
    // Only the K-line type the market lacks reached the host.
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestHisKLPoints"), 1u);
}

TEST_F(QuoteHistory, MalformedTimePointsGetInvalidItemsAndNoStocksAnEmptyAnswer) {
    PointsAsk ask;
    ask.stocks = {{1, "00700"}};
    // One point is no date at all, the other has an hour that does not exist. Both still count as
    // time points, so the request is accepted and each gets its invalid item, even though
    // NoDataMode is "1".
    ask.points = "yesterday,2026-02-25 25:00:00";
    PointsAsk none;
    none.stocks = {};
    // Two calls are awaited, since the request without stocks is passed on to the host as well.
    SendPointsAndAnswer(ask.Line() + "\r\n" + none.Line() + "\r\n", 2);
    EXPECT_EQ(m_client->ReadMessage(),
              QuoteReply(1038, "0", "",
                         ask.Body("0", R"([{"HistoryKLArr":[)" + PointItem("yesterday", std::nullopt) + "," +
                                           PointItem("2026-02-25 25:00:00", std::nullopt) +
                                           R"(],"Market":"1","StockCode":"00700"}])")));
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1038, "0", "", none.Body("0", "null")));
}

TEST_F(QuoteHistory, AClosedConnectionsPointsAreNotAnsweredToAnother) {
    // Opened before the request is sent, so it is there when the answer arrives and would receive
    // it if the plug-in chose the wrong connection.
    TcpClient other(m_plugin->Port());
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(m_client->Send(PointsAsk().Line() + "\r\n"));
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::RequestHisKLPoints", 1, std::chrono::seconds(5)));
    m_client->Close();
    // The host hears of the close from the plug-in, so after this wait the plug-in has dealt with
    // it. Stepping earlier could let the answer overtake the close.
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::NotifySocketClosed", 1, std::chrono::seconds(5)));
    Step(Host().Market().Options().answerMs);
    // The host did deliver its answer, so the silence on the other connection is the plug-in's
    // doing and not a missing callback.
    EXPECT_EQ(Calls("IQuoteInfoCallback::OnHisKLPointsResult"), 1u);
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(other));
}

// A quote-request service that hands the second K-line point query the first one's cookie, as a host that
// reuses cookies would; everything else goes to the simulated host's service.
class CookieReuse : public IHostQuoteRequest {
public:
    // Keeps only a reference, so the wrapped service must live at least as long as this object.
    explicit CookieReuse(IHostQuoteRequest& inner) : m_inner(inner) {}
    virtual ~CookieReuse() = default;
    // This and the other forwarders pass arguments and results through unchanged; only
    // RequestHisKLPoints alters what the caller gets back.
    int SubscribeBasicPrice(const GUID* p, const wchar_t* c, int m, bool s, SOCKET k) override {
        return m_inner.SubscribeBasicPrice(p, c, m, s, k);
    }
    int SubscribeGearPrice(const GUID* p, const wchar_t* c, int m, bool s, SOCKET k) override {
        return m_inner.SubscribeGearPrice(p, c, m, s, k);
    }
    int SubscribeTicker(const GUID* p, const wchar_t* c, int m, bool s, SOCKET k) override {
        return m_inner.SubscribeTicker(p, c, m, s, k);
    }
    int SubscribeRTData(const GUID* p, const wchar_t* c, int m, bool s, SOCKET k) override {
        return m_inner.SubscribeRTData(p, c, m, s, k);
    }
    int SubscribeKLData(const GUID* p, const wchar_t* c, int m, bool s, int t, SOCKET k) override {
        return m_inner.SubscribeKLData(p, c, m, s, t, k);
    }
    int SubscribeBrokerQueue(const GUID* p, const wchar_t* c, int m, bool s, SOCKET k) override {
        return m_inner.SubscribeBrokerQueue(p, c, m, s, k);
    }
    int RequestRTData(const GUID* p, int* cookie, const wchar_t* c, int m) override {
        return m_inner.RequestRTData(p, cookie, c, m);
    }
    int RequestKLData(const GUID* p, int* cookie, const wchar_t* c, int m, int t) override {
        return m_inner.RequestKLData(p, cookie, c, m, t);
    }
    int RequestSnapshot(const GUID* p, const INT64* ids, int n, int* cookie) override {
        return m_inner.RequestSnapshot(p, ids, n, cookie);
    }
    void CancelSnapshot(int cookie) override { m_inner.CancelSnapshot(cookie); }
    void NotifySocketClosed(const GUID* p, SOCKET k) override { m_inner.NotifySocketClosed(p, k); }
    int RequestPlatesetIDs(const GUID* p, INT64 id, int* cookie) override {
        return m_inner.RequestPlatesetIDs(p, id, cookie);
    }
    int RequestPlateSubIDs(const GUID* p, INT64 id, int* cookie) override {
        return m_inner.RequestPlateSubIDs(p, id, cookie);
    }
    void SwitchUser(INT64 user, const char* digest) override { m_inner.SwitchUser(user, digest); }
    int RequestHisKLPoints(const GUID* p, const INT64* ids, int n, const wchar_t* const* points, int t,
                           int kl, int rehab, int mode, int max, int* cookie) override {
        // The real service is called first so that it has written its own cookie before that is
        // noted or overwritten. It accepts both requests as usual; only the caller is told the
        // wrong number for the second.
        const int result = m_inner.RequestHisKLPoints(p, ids, n, points, t, kl, rehab, mode, max, cookie);
        if (m_first == 0) {
            m_first = *cookie;
        } else {
            *cookie = m_first;
        }
        return result;
    }

private:
    IHostQuoteRequest& m_inner;
    // Zero means that no cookie has been noted yet, so the first real cookie must not be zero.
    int m_first = 0;
};

TEST_F(QuoteHistory, APointsRequestDisplacedByAnEqualCookieIsAnsweredAsFailed) {
    // Replaces the host the fixture started with by one whose quote-request service is wrapped.
    StartWith(ManualMarket(), [&](hostsim::SimHost& host) {
        auto reuse = std::make_shared<CookieReuse>(host.QuoteRequest());
        host.CoreObject().Provide(hostsim::HostService::QuoteRequest,
                                  static_cast<IHostQuoteRequest*>(reuse.get()));
        m_serviceStandIn = reuse;
    });
    PointsAsk ask;
    ASSERT_TRUE(m_client->Send(ask.Line() + "\r\n" + ask.Line() + "\r\n"));
    // This reply comes before any step: the first request fails as soon as the second takes over
    // its cookie, without waiting for the market or a timeout.
    EXPECT_EQ(m_client->ReadMessage(), QuoteReply(1038, "400", "请求失败！"));
    Step(Host().Market().Options().answerMs);
    const auto reply = m_client->ReadMessage();
    ASSERT_TRUE(reply.has_value());
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix.
    EXPECT_EQ(reply->rfind(R"({"ErrCode":"0")", 0), 0u) << *reply;
    // Two stocks with two points each. The Saturdays count as valid because the default NoDataMode
    // takes the Friday's bar.
    EXPECT_EQ(e2e::CountOf(*reply, R"("DataValid":"1")"), 4u);
    // The host was asked twice, but the failed request must not get a second reply.
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
}

// The same refusal reads differently by protocol: 1038 reports a failed request, 1024 that there
// is no data. Neither needs the clock to move.
TEST_F(QuoteHistory, ARefusingHostFailsPointsAndHistory) {
    hostsim::SimHostOptions options = ManualMarket();
    options.refused = {hostsim::AnswerGroup::Quote};
    StartWith(options);
    EXPECT_EQ(Ask(PointsAsk().Line()), QuoteReply(1038, "400", "请求失败！"));
    EXPECT_EQ(Ask(HistoryAsk().Line()), QuoteReply(1024, "400", "本地无数据！"));
}

TEST_F(QuoteHistory, ASilentHostsPointsTimeOutAfterTenSeconds) {
    hostsim::SimHostOptions options = ManualMarket();
    options.silent = {hostsim::AnswerGroup::Quote};
    StartWith(options);
    // Taken before sending, so the measured wait can only be longer than the plug-in's own and the
    // lower bound holds.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_client->Send(PointsAsk().Line() + "\r\n"));
    // A minute of market time does not bring the timeout forward: the bounds below are in real
    // time and still ask for ten seconds.
    Step(60000);
    // The read has to wait longer than the timeout it is looking for, hence 20 seconds.
    EXPECT_EQ(m_client->ReadMessage(std::chrono::seconds(20)), QuoteReply(1038, "502", "请求超时！"));
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(waited, std::chrono::milliseconds(10000));
    EXPECT_LE(waited, std::chrono::milliseconds(16000));
}

// --- 1013 trading days ---

std::string TradeDateLine(int market, const std::string& start, const std::string& end) {
    // Empty dates are sent as empty text and not left out.
    return QuoteRequest(
        1013, R"("Market":)" + N(market) + R"(,"start_date":)" + Q(start) + R"(,"end_date":)" + Q(end));
}

std::string TradeDateBody(int market, const std::string& start, const std::string& end,
                          const std::vector<int>& dates) {
    std::vector<std::string> texts;
    char text[16];
    for (int date : dates) {
        // Splits a number such as 20260226: divided by 10000 it gives 2026, the middle digits give
        // 02 and the last two 26, so the text is 2026-02-26. That is ten characters and the end
        // mark, which fit the 16 bytes.
        std::snprintf(text, sizeof text, "%d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
        texts.push_back(Q(text));
    }
    // Without dates the list is null. The bounds are echoed as sent, malformed or huge ones
    // included.
    return R"({"Market":)" + N(market) + R"(,"TradeDateArr":)" + Arr(texts) + R"(,"end_date":)" + Q(end) +
           R"(,"start_date":)" + Q(start) + "}";
}

struct TradeDateCase {
    const char* name;
    int market;
    std::string start;
    std::string end;
};

// Only the requests are listed; the expected days come from the reference data. All rows are
// expected to succeed with code 0, even the unknown market and the unreadable dates.
const TradeDateCase kTradeDateCases[] = {
    {"AcrossAMonthEndUpToToday", 1, "2026-02-26", "2026-03-04"},
    {"AWeekendAlone", 2, "2026-02-28", "2026-03-01"},
    {"Reversed", 3, "2026-03-04", "2026-02-26"},
    {"NoStartFromTheCalendarsFirstDay", 4, "", "2016-01-31"},
    {"NoDatesAtAll", 1, "", ""},
    {"AMarketTheHostLacks", 9, "2026-02-26", "2026-03-04"},
    {"AMalformedDate", 1, "2026-02-26", "26.02.2026"},
    {"AHugeDate", 1, std::string(3000, '2'), "2026-03-04"},
};

TEST_F(QuoteHistory, TradingDaysAreTheMarketsOwn) {
    for (const TradeDateCase& c : kTradeDateCases) {
        SCOPED_TRACE(c.name);
        const std::wstring start = Wide(c.start), end = Wide(c.end);
        // An empty text becomes a null pointer, which stands for a missing bound. The wide strings
        // are named variables because their addresses are passed.
        const std::vector<int> dates = Reference().TradeDates(c.market, c.start.empty() ? nullptr : &start,
                                                              c.end.empty() ? nullptr : &end);
        EXPECT_EQ(Ask(TradeDateLine(c.market, c.start, c.end)),
                  QuoteReply(1013, "0", "", TradeDateBody(c.market, c.start, c.end, dates)));
    }
    // The loop takes its expected days from the host's own data, so one answer is also spelled
    // out. The 28th and the 1st are a weekend, and the 3rd and 4th of March are absent because the
    // market's today is the 2nd.
    EXPECT_EQ(Ask(TradeDateLine(1, "2026-02-26", "2026-03-04")),
              QuoteReply(1013, "0", "",
                         TradeDateBody(1, "2026-02-26", "2026-03-04", {20260226, 20260227, 20260302})));
}

TEST_F(QuoteHistory, TradingDaysOfARefusingHostAreNone) {
    hostsim::SimHostOptions options = ManualMarket();
    options.refused = {hostsim::AnswerGroup::Quote};
    StartWith(options);
    // Unlike 1024 and 1038, a refusal is not reported as an error here: the code stays 0 and the
    // list is null.
    EXPECT_EQ(Ask(TradeDateLine(1, "2026-02-26", "2026-03-04")),
              QuoteReply(1013, "0", "", TradeDateBody(1, "2026-02-26", "2026-03-04", {})));
}

// --- 1014 stock lists ---

std::string StockListItem(const hostsim::SimStock& stock, const std::string& ownerCode, int ownerMarket,
                          const std::string& listTime) {
    // The owner is passed separately because the stock holds only its owner's id. Codes and names
    // are wide text in the model and UTF-8 in the reply.
    return R"({"ListTime":)" + Q(listTime) + R"(,"LotSize":)" + N(stock.lotSize) + R"(,"OwnerMarketType":)" +
           N(ownerMarket) + R"(,"OwnerStockCode":)" + Q(ownerCode) + R"(,"StockChildType":)" +
           N(stock.childType) + R"(,"StockCode":)" + Q(Utf8(stock.code)) + R"(,"StockID":)" + N(stock.id) +
           R"(,"StockName":)" + Q(Utf8(stock.name)) + R"(,"StockType":)" + N(stock.stockType) + "}";
}

TEST_F(QuoteHistory, StockListsAreTheUniversesStocksOfTheMarketAndType) {
    // Pairs of market and stock type. The last one names market 9, which the host does not have,
    // and is still answered with code 0.
    for (const auto& [market, type] :
         std::vector<std::pair<int, int>>{{1, 5}, {1, 4}, {2, 3}, {2, 5}, {9, 3}}) {
        SCOPED_TRACE(std::to_string(market) + "/" + std::to_string(type));
        std::vector<std::string> items;
        for (const hostsim::SimStock* stock : Reference().StockList(market, type)) {
            // A stock without an underlying finds no owner here, and its item then shows an empty
            // code and market 0.
            const hostsim::SimStock* owner = Host().Universe().FindById(stock->ownerId);
            items.push_back(StockListItem(*stock, owner ? Utf8(owner->code) : "", owner ? owner->market : 0,
                                          Utf8(Reference().ListTimeOf(stock->id))));
        }
        // Only the market is echoed in the reply, not the stock type.
        EXPECT_EQ(Ask(QuoteRequest(1014, R"("Market":)" + N(market) + R"(,"StockType":)" + N(type))),
                  QuoteReply(1014, "0", "",
                             R"({"BasicInfoArr":)" + Arr(items) + R"(,"Market":)" + N(market) + "}"));
    }
}

TEST_F(QuoteHistory, TheWarrantNamesItsUnderlying) {
    const auto reply = Ask(QuoteRequest(1014, R"("Market":"1","StockType":"5")"));
    ASSERT_TRUE(reply.has_value());
    // Spelled out in full, since the test above would agree with the model even if the model
    // linked the warrant to the wrong stock.
    EXPECT_NE(
        reply->find(
            R"("OwnerMarketType":"1","OwnerStockCode":"00700","StockChildType":"0","StockCode":"13999")"),
        std::string::npos)
        << *reply;
    // OwnerStockCode does not match, because the searched text begins with a quote, so this counts
    // the items: the list holds this warrant alone.
    EXPECT_EQ(e2e::CountOf(*reply, R"("StockCode":)"), 1u);
}

// --- 1025 ex-right data ---

std::string ExRightItem(const hostsim::ExRightRecord& event, int market, const std::string& code) {
    // The event's day is in the calendar's own count and has to be turned into a date number
    // before it can be split into year, month and day.
    const int date = hostsim::TradingCalendar::DateNumberOf(event.day);
    char day[16];
    std::snprintf(day, sizeof day, "%d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    // The forward factor is in thousandths and the reply's factors are scaled by 100000. A factor
    // of 980 is sent as 98000 forward, and backward as 1000 / 980 * 100000, rounded to 102041. A
    // factor of 1000 gives 100000 both ways. It must not be zero.
    const long long backward = std::llround(1000.0 / event.forwardFactor * 100000);
    return R"({"AllotmentPrice":"0","AllotmentRatio":"0","BackwarAdjFactorB":"0","BackwardAdjFactorA":)" +
           N(backward) + R"(,"ExDivDate":)" + Q(day) + R"(,"ForwardAdjFactorA":)" +
           N(event.forwardFactor * 100LL) + R"(,"ForwardAdjFactorB":"0","Market":)" + N(market) +
           R"(,"PerCashDiv":)" + N(event.dividendPerShare * 100) +
           R"(,"PerShareDivRatio":"0","PerShareTransRatio":"0","SplitRatio":"0",)"
           R"("StkSpoPrice":"0","StkSpoRatio":"0","StockCode":)" +
           Q(code) + "}";
}

TEST_F(QuoteHistory, ExRightEventsAreTheOnesBehindTheAdjustedBars) {
    // The record is copied, because the reference data it comes from lasts only for this
    // statement.
    const auto tencent = *Reference().ExRightOf(Id());
    const auto moutai = *Reference().ExRightOf(Id(L"600519", 3));
    EXPECT_EQ(Ask(QuoteRequest(1025, R"("StockArr":[{"Market":"1","StockCode":"00700"},)"
                                     R"({"Market":"3","StockCode":"600519"}])")),
              QuoteReply(1025, "0", "",
                         R"({"ExRightInfoArr":[)" + ExRightItem(tencent, 1, "00700") + "," +
                             ExRightItem(moutai, 3, "600519") + "]}"));
    // The forward factor is the one the adjusted bars use.
    const auto raw = Market().BarsOf(Id(), kDayKLType, 0);
    const auto forward = Market().BarsOf(Id(), kDayKLType, 1);
    // Adding 500 before dividing by 1000 rounds to the nearest unit: a close of 50001 with factor
    // 980 is 49000980, which becomes 49001. The oldest bar is used because it lies before the
    // event and so is adjusted.
    EXPECT_EQ(forward.front().close, (raw.front().close * tencent.forwardFactor + 500) / 1000);
}

// A missing StockArr counts as an empty one, but one of the wrong type gets no reply at all.
// Unlike in 1024, the 402 reply carries a body with a null list. One unknown stock fails the whole
// request, even next to a known one.
const AnswerCase kExRightCases[] = {
    {"NoStocksNoEvents", QuoteRequest(1025, R"("StockArr":[])"),
     QuoteReply(1025, "0", "", R"({"ExRightInfoArr":null})")},
    {"NoStockArrNoEvents", QuoteRequest(1025, ""), QuoteReply(1025, "0", "", R"({"ExRightInfoArr":null})")},
    {"AnUnknownStockIs402",
     QuoteRequest(1025,
                  R"("StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"1","StockCode":"99999"}])"),
     QuoteReply(1025, "402", "找不到股票！", R"({"ExRightInfoArr":null})")},
    {"AStockOfAnotherMarketIs402", QuoteRequest(1025, R"("StockArr":[{"Market":"2","StockCode":"00700"}])"),
     QuoteReply(1025, "402", "找不到股票！", R"({"ExRightInfoArr":null})")},
    {"StockArrAsTextIsNotAnswered", QuoteRequest(1025, R"("StockArr":"00700")"), ""},
    {"NumericMarketIsNotAnswered", QuoteRequest(1025, R"("StockArr":[{"Market":1,"StockCode":"00700"}])"),
     ""},
};

TEST_F(QuoteHistory, ExRightAnswersWithoutEvents) {
    ExpectAnswers(kExRightCases);
}

TEST_F(QuoteHistory, ExRightOfARefusingHostIs400) {
    hostsim::SimHostOptions options = ManualMarket();
    options.refused = {hostsim::AnswerGroup::Quote};
    StartWith(options);
    // The stock is known, so the failure can come only from the host; the reply still has the body
    // with the null list.
    EXPECT_EQ(Ask(QuoteRequest(1025, R"("StockArr":[{"Market":"1","StockCode":"00700"}])")),
              QuoteReply(1025, "400", "未知错误！", R"({"ExRightInfoArr":null})"));
}

// --- 1039 suspension days ---

struct SuspendAsk {
    // Points into the host's universe without owning anything, so an object must not outlive the
    // host it was filled from. The tests fill the fields by position, so their order matters.
    std::vector<const hostsim::SimStock*> stocks;
    std::string start;
    std::string end;

    // An empty list gives null, in the request as well as in the echoed part of the reply.
    std::string StockArr() const {
        std::vector<std::string> items;
        for (const hostsim::SimStock* s : stocks)
            items.push_back(R"({"Market":)" + N(s->market) + R"(,"StockCode":)" + Q(Utf8(s->code)) + "}");
        return Arr(items);
    }
    std::string Line() const {
        return QuoteRequest(1039, R"("Cookie":"9","start_date":)" + Q(start) + R"(,"end_date":)" + Q(end) +
                                      R"(,"StockArr":)" + StockArr());
    }
};

TEST_F(QuoteHistory, SuspensionDaysOfSomeStocksInRequestOrder) {
    // The stocks are picked by what the reference data says of them, so the test does not depend
    // on particular codes. Two suspension days are the least that lets a later start drop one and
    // keep one.
    const hostsim::SimStock* suspended = nullptr;
    const hostsim::SimStock* never = nullptr;
    for (const hostsim::SimStock& stock : Host().Universe().Stocks()) {
        const bool has = Reference().SuspensionDaysOf(stock.id).size() >= 2;
        if (has && suspended == nullptr) suspended = &stock;
        if (Reference().SuspensionDaysOf(stock.id).empty() && never == nullptr) never = &stock;
    }
    ASSERT_NE(suspended, nullptr);
    ASSERT_NE(never, nullptr);
    const std::vector<int> days = Reference().SuspensionDaysOf(suspended->id);
    // Turns the stored day into the market's date text by way of its first trading minute.
    const std::string second =
        DateText(hostsim::TradingCalendar::MinuteTime(suspended->market, days[1], 0), suspended->market);
    // Without a start every day is expected. Starting at the second day drops the first and keeps
    // the second, so the start is inclusive.
    for (const std::string& start : {std::string(), second}) {
        SCOPED_TRACE(start);
        // The stock without suspensions goes first: it must keep its place in the reply with a
        // null list and not be skipped.
        SuspendAsk ask{{never, suspended}, start, "2030-01-01"};
        std::vector<std::string> texts;
        for (std::size_t i = start.empty() ? 0 : 1; i < days.size(); ++i)
            texts.push_back(R"({"SuspendTime":)" +
                            Q(DateText(hostsim::TradingCalendar::MinuteTime(suspended->market, days[i], 0),
                                       suspended->market)) +
                            "}");
        const std::string body = R"({"Cookie":"9","StockArr":)" + ask.StockArr() +
                                 R"(,"StockSuspendArr":[{"Market":)" + N(never->market) + R"(,"StockCode":)" +
                                 Q(Utf8(never->code)) + R"(,"SuspendArr":null},{"Market":)" +
                                 N(suspended->market) + R"(,"StockCode":)" + Q(Utf8(suspended->code)) +
                                 R"(,"SuspendArr":)" + Arr(texts) +
                                 R"(}],"end_date":"2030-01-01","start_date":)" + Q(start) + "}";
        EXPECT_EQ(Ask(ask.Line()), QuoteReply(1039, "0", "", body));
    }
}

TEST_F(QuoteHistory, SuspensionAnswersWithoutDays) {
    const hostsim::SimStock* tencent = Host().Universe().FindById(Id());
    // Built inside the test because the rows need a stock of the running host. Unlike in 1024, an
    // impossible date is no error but gives no days. A missing version is answered with 404 here,
    // where 1024 and 1038 stay silent; that reply is written out in full, with its closing line
    // ends, because its Version is "0".
    const AnswerCase cases[] = {
        {"MalformedDatesGiveNoDays", SuspendAsk{{tencent}, "2026-02-30", ""}.Line(),
         QuoteReply(
             1039, "0", "",
             R"({"Cookie":"9","StockArr":[{"Market":"1","StockCode":"00700"}],"StockSuspendArr":)"
             R"([{"Market":"1","StockCode":"00700","SuspendArr":null}],"end_date":"","start_date":"2026-02-30"})")},
        {"NoStocks", SuspendAsk{{}, "", ""}.Line(),
         QuoteReply(
             1039, "0", "",
             R"({"Cookie":"9","StockArr":null,"StockSuspendArr":null,"end_date":"","start_date":""})")},
        {"AnUnknownStockIs402",
         QuoteRequest(
             1039,
             R"("Cookie":"9","start_date":"","end_date":"","StockArr":[{"Market":"1","StockCode":"X"}])"),
         QuoteReply(1039, "402", "找不到股票！")},
        {"MissingVersionIs404",
         R"({"Protocol":"1039","ReqParam":{"start_date":"","end_date":"","StockArr":[]}})",
         R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1039","Version":"0"})"
         "\r\n\r\n"},
    };
    ExpectAnswers(cases);
}

}  // namespace
