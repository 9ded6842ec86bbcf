/*
 * Checks two ways of asking for past K-lines. For 1024 the host's result is turned into the reply
 * directly; for 1038 the host first hands out a cookie, and the reply follows when
 * OnHisKLPointsResult brings the data for it. The fixture covers both steps of the second way:
 * SendPoints returns the cookie and AnswerPoints plays the host's callback. Requests and expected
 * replies are assembled as text from the same fragments, since the replies repeat most of the
 * request. The later tests deal with limits, refusals, reused cookies, timeouts and closed
 * connections.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// The prices derive from open, so KLine(1000, 350000) closes at 350001 with a high of 350002 and a
// low of 349999. Volume and turnover exceed 32 bits, so a narrowed value would change the reply.
HostKLItem KLine(int time, INT64 open, int valid = 1) {
    return {.Reserved1 = 0,
            .DataValid = valid,
            .Time = time,
            .Reserved2 = 0,
            .Open = open,
            .Close = open + 1,
            .High = open + 2,
            .Low = open - 1,
            .PERatio = 12,
            .TurnoverRate = 34,
            .ChangeRate = -56,
            .Reserved3 = 0,
            .Volume = 5000000000,
            .Turnover = 7000000000000};
}

// Every field of a K-line made by KLine(time, open), as the history reply writes it.
std::string KLineText(int time, INT64 open) {
    // Must follow the arithmetic in KLine. DataValid is left out, as the history reply does not
    // carry it, whereas the items of 1038 do.
    return R"({"ChangeRate":"-56","Close":")" + std::to_string(open + 1) + R"(","High":")" +
           std::to_string(open + 2) + R"(","Low":")" + std::to_string(open - 1) + R"(","Open":")" +
           std::to_string(open) + R"(","PERatio":"12","Time":"T)" + std::to_string(time) +
           R"(","Turnover":"7000000000000","TurnoverRate":"34","Volume":"5000000000"})";
}

class HistoryKLines : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_client.Connected()); }
    void OnHost(const std::function<void(FakeQuoteHost&)>& fn) { m_world.OnHost(fn); }
    int HostCalls(const std::string& name) { return m_world.HostCalls(name); }
    std::vector<HisKLPointsCall> PointCalls() {
        std::vector<HisKLPointsCall> calls;
        OnHost([&](FakeQuoteHost& host) { calls = host.hisKLPointsCalls; });
        return calls;
    }

    // Sends the request and waits until the host has it; returns the cookie the host gave.
    int SendPoints(const std::string& line) {
        // Counted before the send: waiting for more calls than this keeps the cookie of an earlier
        // request from being returned. EXPECT is used because gtest's ASSERT macros need a
        // function returning void.
        const std::size_t before = PointCalls().size();
        EXPECT_TRUE(m_client.Send(line + "\r\n"));
        EXPECT_TRUE(m_world.WaitUntil([&] { return m_world.host.hisKLPointsCalls.size() > before; }));
        const std::vector<HisKLPointsCall> calls = PointCalls();
        return calls.empty() ? 0 : calls.back().cookie;
    }
    void AnswerPoints(int cookie, const std::vector<HostKLItem>& items) {
        m_world.OnWindowThread([&] {
            // An empty answer is passed as a null pointer with count 0. The items stay owned by
            // the caller.
            m_world.Info()->OnHisKLPointsResult(cookie, items.empty() ? nullptr : items.data(),
                                                static_cast<int>(items.size()));
        });
    }

    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

// --- 1024 history K-lines ---

std::string HistoryLine(std::string_view code = "00700", std::string_view extra = R"(,"MaxKLNum":"100")") {
    return QuoteRequest(1024,
                        R"("RehabType":"1","KLType":"2","Market":"1","StockCode":")" + std::string(code) +
                            R"(","start_date":"2017-01-01","end_date":"2017-02-01")" + std::string(extra));
}

std::string HistoryBody(std::string_view hasNext, std::string_view arr, std::string_view nextTime,
                        std::string_view maxKLNum = "100", std::string_view need = "") {
    // Keys stand in byte order, which puts capitals before small letters and so end_date and
    // start_date last. The array comes as finished JSON, either a bracketed list or null.
    return R"({"HasNext":")" + std::string(hasNext) + R"(","HistoryKLArr":)" + std::string(arr) +
           R"(,"KLType":"2","Market":"1","MaxKLNum":")" + std::string(maxKLNum) + R"(","NeedKLData":")" +
           std::string(need) + R"(","NextKLTime":")" + std::string(nextTime) +
           R"(","RehabType":"1","StockCode":"00700","end_date":"2017-02-01","start_date":"2017-01-01"})";
}

TEST_F(HistoryKLines, HistoryWithMoreToComeNamesTheNextTime) {
    OnHost([](FakeQuoteHost& host) {
        host.history[kTencent] = {
            .hasNext = 1, .nextTime = 1500, .items = {KLine(1000, 350000), KLine(1100, 351000)}};
    });
    EXPECT_EQ(Ask(m_client, HistoryLine()),
              QuoteReply(1024, "0", "",
                         HistoryBody("1", "[" + KLineText(1000, 350000) + "," + KLineText(1100, 351000) + "]",
                                     "T1500")));
    OnHost([](FakeQuoteHost& host) {
        // ASSERT leaves just this lambda, which is enough to keep historyCalls[0] from being read
        // when the list is empty.
        ASSERT_EQ(host.historyCalls.size(), 1U);
        const HistoryCall& call = host.historyCalls[0];
        EXPECT_EQ(call.market, 1);
        EXPECT_EQ(call.stockId, kTencent);
        EXPECT_EQ(call.klType, 2);
        EXPECT_EQ(call.rehabType, 1);
        EXPECT_EQ(call.start, L"2017-01-01");
        EXPECT_EQ(call.end, L"2017-02-01");
        EXPECT_EQ(call.maxKLNum, 100);
    });
}

TEST_F(HistoryKLines, LastPageHasAnEmptyNextTimeAndNoItemsIsNull) {
    // The host still gives 1500 as next time, but with hasNext at 0 the reply has to leave
    // NextKLTime empty.
    OnHost(
        [](FakeQuoteHost& host) { host.history[kTencent] = {.hasNext = 0, .nextTime = 1500, .items = {}}; });
    EXPECT_EQ(Ask(m_client, HistoryLine()), QuoteReply(1024, "0", "", HistoryBody("0", "null", "")));
}

TEST_F(HistoryKLines, ValuesGoToTheHostUncheckedAndEmptyDatesAsNull) {
    // An entry with no items is a successful read; without an entry the host has no local history
    // and the answer is 400.
    OnHost([](FakeQuoteHost& host) { host.history[kTencent] = {}; });
    const std::string line = QuoteRequest(
        1024,
        R"("RehabType":"-7","KLType":"99","Market":"1","StockCode":"00700","start_date":"","end_date":"")"
        R"(,"MaxKLNum":"-5")");
    EXPECT_TRUE(Ask(m_client, line).has_value());
    OnHost([](FakeQuoteHost& host) {
        ASSERT_EQ(host.historyCalls.size(), 1U);
        const HistoryCall& call = host.historyCalls[0];
        EXPECT_EQ(std::make_tuple(call.klType, call.rehabType, call.maxKLNum), std::make_tuple(99, -7, -5));
        // The fake writes this marker for a null pointer, which tells it apart from an empty
        // string.
        EXPECT_EQ(call.start, L"<null>");
        EXPECT_EQ(call.end, L"<null>");
    });
}

// Each row selects fields with "NeedKLData" and gives the one K-line item the reply then holds.
struct NeedCase {
    const char* name;
    const char* need;
    std::string item;
};

// The numbers are a comma-separated choice of fields, where 2 is Open, 3 is Close and 8 is Volume.
// The order of the output comes from the key names, not from the request. A choice that matches
// nothing still leaves an empty object for the K-line.
const NeedCase kNeedCases[] = {
    {"OpenAndClose", "2,3", R"({"Close":"351","Open":"350"})"},
    {"EmptyMeansAll", "", KLineText(1000, 350)},
    {"EmptyPiecesAreSkipped", ",,8,", R"({"Volume":"5000000000"})"},
    {"LeadingDigitsOfAPiece", " 1x,10", R"({"ChangeRate":"-56","Time":"T1000"})"},
    {"UnknownNumbersSelectNothing", "0,11,-3", "{}"},
};

class HistoryNeed : public HistoryKLines, public testing::WithParamInterface<NeedCase> {};

TEST_P(HistoryNeed, Item) {
    OnHost([](FakeQuoteHost& host) { host.history[kTencent] = {.items = {KLine(1000, 350)}}; });
    // The text is echoed in NeedKLData exactly as sent, stray commas and spaces included, even
    // where parsing skips them.
    const std::string need = GetParam().need;
    EXPECT_EQ(Ask(m_client, HistoryLine("00700", R"(,"MaxKLNum":"100","NeedKLData":")" + need + "\"")),
              QuoteReply(1024, "0", "", HistoryBody("0", "[" + GetParam().item + "]", "", "100", need)));
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryNeed, testing::ValuesIn(kNeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryKLines, MissingOptionalFieldsReadAsZeroAndEmpty) {
    OnHost([](FakeQuoteHost& host) { host.history[kTencent] = {}; });
    EXPECT_EQ(Ask(m_client, HistoryLine("00700", "")),
              QuoteReply(1024, "0", "", HistoryBody("0", "null", "", "0")));
}

TEST_F(HistoryKLines, NoLocalHistoryOfTheFirstRequestLeavesTheSecondItsData) {
    // Just AAPL gets an entry, so 00700 is answered with 400. Both requests go out in one send,
    // which checks that the first one's failure does not spill into the second.
    OnHost([](FakeQuoteHost& host) { host.history[kApple] = {}; });
    const std::string apple = QuoteRequest(
        1024,
        R"("RehabType":"0","KLType":"1","Market":"2","StockCode":"AAPL","start_date":"","end_date":"")");
    ASSERT_TRUE(m_client.Send(HistoryLine() + "\r\n" + apple + "\r\n"));
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1024, "400", "本地无数据！"));
    EXPECT_EQ(
        m_client.ReadMessage(),
        QuoteReply(1024, "0", "",
                   R"({"HasNext":"0","HistoryKLArr":null,"KLType":"1","Market":"2","MaxKLNum":"0",)"
                   R"("NeedKLData":"","NextKLTime":"","RehabType":"0","StockCode":"AAPL","end_date":"",)"
                   R"("start_date":""})"));
}

const struct HistoryInputCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: none
} kHistoryInputCases[] = {
    {"UnknownStockIs402", HistoryLine("99999"), QuoteReply(1024, "402", "找不到股票！")},
    {"NumericStockCodeFindsNoStock",
     QuoteRequest(1024, R"("RehabType":"1","KLType":"2","Market":"1","StockCode":700)"),
     QuoteReply(1024, "402", "找不到股票！")},
    {"MissingBodyFindsNoStock", R"({"Version":"1","Protocol":"1024"})",
     QuoteReply(1024, "402", "找不到股票！")},
    {"MissingVersionIsNotAnswered", R"({"Protocol":"1024","ReqParam":{}})", ""},
};

class HistoryInput : public HistoryKLines, public testing::WithParamInterface<HistoryInputCase> {};

TEST_P(HistoryInput, Answer) {
    ExpectAnswer(m_client, GetParam().request, GetParam().reply);
    // Each of these requests must be stopped before the history read, the silent one included.
    EXPECT_EQ(HostCalls("GetHistoryKL"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryInput, testing::ValuesIn(kHistoryInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- 1038 K-lines at time points ---

const std::string kTencentItem = R"({"Market":"1","StockCode":"00700"})";
const std::string kAppleItem = R"({"Market":"2","StockCode":"AAPL"})";
const std::string kMoutaiItem = R"({"Market":"3","StockCode":"600519"})";

// Stocks are JSON objects joined by commas, and "" gives an empty StockArr. The default need of 2
// selects Open alone, which keeps the expected items short.
std::string PointsLine(std::string_view stocks, std::string_view points = "p1,p2",
                       std::string_view maxKLNum = "0", std::string_view need = "2") {
    return QuoteRequest(1038, R"("Cookie":"4","RehabType":"1","KLType":"2","MaxKLNum":")" +
                                  std::string(maxKLNum) + R"(","NoDataMode":"3","TimePoints":")" +
                                  std::string(points) + R"(","NeedKLData":")" + std::string(need) +
                                  R"(","StockArr":[)" + std::string(stocks) + "]");
}

// The point is the text from the request's TimePoints, matched by position; the time inside the
// host's K-line does not appear.
std::string PointItem(std::string_view point, INT64 open, int valid = 1) {
    return R"({"DataValid":")" + std::to_string(valid) + R"(","Open":")" + std::to_string(open) +
           R"(","TimePoint":")" + std::string(point) + "\"}";
}

// Cookie 4 is the client's own number and is echoed; the cookie that links the host's answer to
// the request never shows up in this text. StockArr repeats the whole request, while the answered
// part may hold fewer stocks.
std::string PointsBody(std::string_view stocks, std::string_view answered, std::string_view hasNext = "0",
                       std::string_view points = "p1,p2", std::string_view maxKLNum = "0") {
    return R"({"Cookie":"4","HasNext":")" + std::string(hasNext) + R"(","KLType":"2","MaxKLNum":")" +
           std::string(maxKLNum) + R"(","NeedKLData":"2","NoDataMode":"3","RehabType":"1","StockArr":[)" +
           std::string(stocks) + R"(],"StockHistoryKLArr":)" + std::string(answered) + R"(,"TimePoints":")" +
           std::string(points) + "\"}";
}

TEST_F(HistoryKLines, PointsOfEachStockAreAnsweredUnderTheHostsCookie) {
    const int cookie = SendPoints(PointsLine(kTencentItem + "," + kAppleItem));
    const std::vector<HisKLPointsCall> calls = PointCalls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].stockIds, (std::vector<INT64>{kTencent, kApple}));
    EXPECT_EQ(calls[0].timePoints, (std::vector<std::wstring>{L"p1", L"p2"}));
    EXPECT_EQ(std::make_tuple(calls[0].klType, calls[0].rehabType, calls[0].noDataMode, calls[0].maxKLNum),
              std::make_tuple(2, 1, 3, 0));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // The host's list is flat, stock by stock: with two points, items 1 and 2 belong to 00700 and
    // items 3 and 4 to AAPL. The item marked invalid is still passed on, with DataValid 0.
    AnswerPoints(cookie, {KLine(1, 10), KLine(2, 20, 0), KLine(3, 30), KLine(4, 40)});
    EXPECT_EQ(
        m_client.ReadMessage(),
        QuoteReply(
            1038, "0", "",
            PointsBody(kTencentItem + "," + kAppleItem,
                       R"([{"HistoryKLArr":[)" + PointItem("p1", 10) + "," + PointItem("p2", 20, 0) +
                           R"(],"Market":"1","StockCode":"00700"},{"HistoryKLArr":[)" + PointItem("p1", 30) +
                           "," + PointItem("p2", 40) + R"(],"Market":"2","StockCode":"AAPL"}])")));
    // The cookie is answered once.
    AnswerPoints(cookie, {KLine(1, 10)});
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(HistoryKLines, ShortAnswerGivesTheLastStockFewerPointsOrNone) {
    const int cookie = SendPoints(PointsLine(kTencentItem + "," + kAppleItem));
    // Three items for two stocks of two points: 00700 takes the first two, and the one left over
    // does not fill AAPL's pair, so AAPL is missing from the answer and HasNext is 1.
    AnswerPoints(cookie, {KLine(1, 10), KLine(2, 20), KLine(3, 30)});
    EXPECT_EQ(m_client.ReadMessage(),
              QuoteReply(1038, "0", "",
                         PointsBody(kTencentItem + "," + kAppleItem,
                                    R"([{"HistoryKLArr":[)" + PointItem("p1", 10) + "," +
                                        PointItem("p2", 20) + R"(],"Market":"1","StockCode":"00700"}])",
                                    "1")));
}

TEST_F(HistoryKLines, EmptyAnswerHasNoStocksAndMoreToCome) {
    const int cookie = SendPoints(PointsLine(kTencentItem));
    AnswerPoints(cookie, {});
    // No data is still a success, with a null list, and HasNext is 1 because the stock asked for
    // was not covered.
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1038, "0", "", PointsBody(kTencentItem, "null", "1")));
}

TEST_F(HistoryKLines, LimitSendsOneStockMoreThanItAllowsAndFullAnswersGetHasNext) {
    OnHost([](FakeQuoteHost& host) {
        // Registers the codes S1 to S8 with the ids 5001 to 5008, since an unknown code would end
        // the request with 402.
        for (INT64 id = 1; id <= 8; ++id) host.stocks.push_back({5000 + id, 1, L"S" + std::to_wstring(id)});
    });
    std::string stocks;
    for (int id = 1; id <= 8; ++id) {
        if (id > 1) stocks += ',';
        stocks += R"({"Market":"1","StockCode":"S)";
        stocks += std::to_string(id);
        stocks += "\"}";
    }
    // A limit of 10 over 2 points allows 10 / 2 = 5 stocks, and one more is sent, so the host sees
    // 6 of the 8.
    const int cookie = SendPoints(PointsLine(stocks, "p1,p2", "10"));
    const std::vector<HisKLPointsCall> calls = PointCalls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].stockIds, (std::vector<INT64>{5001, 5002, 5003, 5004, 5005, 5006}));
    // Ten items fill exactly five stocks, S1 to S5; the sixth gets none, which is why HasNext must
    // be 1.
    AnswerPoints(cookie, std::vector<HostKLItem>(10, KLine(1, 10)));
    const auto reply = m_client.ReadMessage();
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find(R"("HasNext":"1")"), std::string::npos);
    EXPECT_NE(reply->find(R"("StockCode":"S5"})"), std::string::npos);
    // The first and last match being the same place means that S6 occurs once.
    EXPECT_EQ(reply->find(R"("StockCode":"S6")"), reply->rfind(R"("StockCode":"S6")"));  // only in StockArr
}

TEST_F(HistoryKLines, UnknownStocksAreNamedAndTheHostIsNotAsked) {
    EXPECT_EQ(Ask(m_client, PointsLine(R"({"Market":"1","StockCode":"A"},)" + kTencentItem +
                                       R"(,{"Market":"1","StockCode":"B"})")),
              QuoteReply(1038, "402", "找不到股票：A,B,"));
    EXPECT_TRUE(PointCalls().empty());
}

TEST_F(HistoryKLines, UnknownStocksBeyondTheLimitAreIgnored) {
    // MaxKLNum 2 over 2 points allows 1 stock: 2 are looked at, the third is not.
    SendPoints(
        PointsLine(kTencentItem + "," + kAppleItem + R"(,{"Market":"1","StockCode":"A"})", "p1,p2", "2"));
    EXPECT_EQ(PointCalls().at(0).stockIds, (std::vector<INT64>{kTencent, kApple}));
}

TEST_F(HistoryKLines, FivePointsAreAcceptedAndNoStocksAskTheHostWithNone) {
    // Five points is the most that is accepted; the error cases below show six being refused. The
    // empty stock list still reaches the host, as a null pointer.
    SendPoints(PointsLine("", "a,b,c,d,e"));
    const std::vector<HisKLPointsCall> calls = PointCalls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_TRUE(calls[0].nullStockIds);
    EXPECT_EQ(calls[0].timePoints.size(), 5U);
}

// Pieces between commas that are empty do not count, so ",,," equals no points at all. A limit of
// 3 is below four points and is refused, yet the default 0 passes with two points, so 0 does not
// act as a limit.
const struct PointsErrorCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: none
} kPointsErrorCases[] = {
    {"CommasOnlyAreNoTimePoint", PointsLine(kTencentItem, ",,,"), QuoteReply(1038, "400", "无时间点!")},
    {"EmptyTimePoints", PointsLine(kTencentItem, ""), QuoteReply(1038, "400", "无时间点!")},
    {"SixTimePoints", PointsLine(kTencentItem, "a,b,c,d,e,f"), QuoteReply(1038, "400", "时间点过多!")},
    {"LimitBelowTheTimePoints", PointsLine(kTencentItem, "a,b,c,d", "3"),
     QuoteReply(1038, "400", "数据最多返回限制不可小于时间点个数!")},
    {"MissingVersionIsNotAnswered", R"({"Protocol":"1038","ReqParam":{}})", ""},
};

class PointsErrors : public HistoryKLines, public testing::WithParamInterface<PointsErrorCase> {};

TEST_P(PointsErrors, Answer) {
    ExpectAnswer(m_client, GetParam().request, GetParam().reply);
    // The checks run before the host is asked, so no cookie is left open by a refused request.
    EXPECT_TRUE(PointCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PointsErrors, testing::ValuesIn(kPointsErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryKLines, RefusedOrCookielessRequestIsAFailedRequest) {
    OnHost([](FakeQuoteHost& host) { host.hisKLPointsResult = 3; });
    EXPECT_EQ(Ask(m_client, PointsLine(kTencentItem)), QuoteReply(1038, "400", "请求失败！"));
    OnHost([](FakeQuoteHost& host) {
        // Set back to 0 so that the second failure can come from the missing cookie alone.
        host.hisKLPointsResult = 0;
        host.hisKLPointsWritesCookie = false;
    });
    EXPECT_EQ(Ask(m_client, PointsLine(kTencentItem)), QuoteReply(1038, "400", "请求失败！"));
}

TEST_F(HistoryKLines, RequestDisplacedByAnEqualCookieIsAnsweredAsFailed) {
    OnHost([](FakeQuoteHost& host) { host.nextHisKLPointsCookie = 77; });
    SendPoints(PointsLine(kTencentItem));
    // Set again so that the second request gets 77 as well, while the first is still waiting under
    // it.
    OnHost([](FakeQuoteHost& host) { host.nextHisKLPointsCookie = 77; });
    ASSERT_TRUE(m_client.Send(PointsLine(kAppleItem, "p1") + "\r\n"));
    // Reading this failure first also shows that the second request has taken over cookie 77, so
    // the answer sent next must go to AAPL with its single point.
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1038, "400", "请求失败！"));
    AnswerPoints(77, {KLine(1, 10)});
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1038, "0", "",
                                                 PointsBody(kAppleItem,
                                                            R"([{"HistoryKLArr":[)" + PointItem("p1", 10) +
                                                                R"(],"Market":"2","StockCode":"AAPL"}])",
                                                            "0", "p1")));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(HistoryKLines, UnansweredPointsTimeOutAfterTenSeconds) {
    // Frozen before the request is sent, so its age is exactly what the test adds and real time
    // cannot push it past the limit.
    m_world.FreezeClock();
    const int cookie = SendPoints(PointsLine(kTencentItem));
    m_world.AdvanceClock(kRequestLifeMs);
    // Without a sweep at this age the silence below would prove nothing. The limit itself still
    // counts as in time; one millisecond more brings the 502.
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "a sweep answered it after exactly ten seconds";
    m_world.AdvanceClock(1);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(3)), QuoteReply(1038, "502", "请求超时！"));
    // The timeout has used up the cookie, so the late answer must not cause a second reply.
    AnswerPoints(cookie, {KLine(1, 10), KLine(2, 20)});
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(HistoryKLines, ClosedConnectionGetsNothingAndItsLateAnswerIsIgnored) {
    testsupport::TcpClient other(m_world.Port());
    const int cookie = SendPoints(PointsLine(kTencentItem));
    m_client.Close();
    // Waits until the host has seen the socket closed, so that the answer really arrives after the
    // connection is gone.
    EXPECT_TRUE(m_world.WaitUntil([&] { return !m_world.host.closedSockets.empty(); }));
    AnswerPoints(cookie, {KLine(1, 10), KLine(2, 20)});
    // The other connection is still served.
    const int second = [&] {
        // Repeats the steps of SendPoints, which is tied to m_client, for the other connection.
        const std::size_t before = PointCalls().size();
        EXPECT_TRUE(other.Send(PointsLine(kMoutaiItem, "p1") + "\r\n"));
        EXPECT_TRUE(m_world.WaitUntil([&] { return m_world.host.hisKLPointsCalls.size() > before; }));
        return PointCalls().back().cookie;
    }();
    AnswerPoints(second, {KLine(1, 10)});
    EXPECT_EQ(other.ReadMessage(), QuoteReply(1038, "0", "",
                                              PointsBody(kMoutaiItem,
                                                         R"([{"HistoryKLArr":[)" + PointItem("p1", 10) +
                                                             R"(],"Market":"3","StockCode":"600519"}])",
                                                         "0", "p1")));
}

}  // namespace
}  // namespace quotetest
