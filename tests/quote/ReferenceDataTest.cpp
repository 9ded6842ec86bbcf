/*
 * These tests send request lines for protocols 1013, 1014, 1025, 1039 and 1037 over loopback TCP
 * and check what comes back, mostly as whole reply texts, so that key order, null arrays and
 * number forms are pinned as well. A test first fills the fake host on the window thread, then
 * asks through the client, then looks on the window thread at what the host was called with.
 * Tables hold the requests and conversions that differ in one detail. A 1037 request has no reply,
 * so its tests watch the host instead and use a later answered request as the sign that it was
 * handled. The last test calls the 1037 handler directly, with neither module nor socket.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "QuoteWorld.h"
#include "selvane/quote/PluginSwitchUser.h"

namespace quotetest {
namespace {

// GoogleTest builds a new fixture for each test, so the host's call counts start at zero and no
// stock is known from an earlier test's requests. The test of the stock never asked depends on
// that.
class ReferenceData : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so a lost connection is reported
    // once and not as a row of reply timeouts.
    void SetUp() override { ASSERT_TRUE(m_client.Connected()); }
    // The host's data is read and set on the window thread, where the plug-in calls the host too,
    // so the tests need no lock of their own around it.
    void OnHost(const std::function<void(FakeQuoteHost&)>& fn) { m_world.OnHost(fn); }
    int HostCalls(const std::string& name) { return m_world.HostCalls(name); }

    // Must stay above m_client: the client's initializer reads the port from it, and members are
    // destroyed in reverse order, so the client closes while the server still exists.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

// --- 1013 trading days ---

std::string TradeDateLine(std::string_view market, std::string_view start, std::string_view end) {
    // The request members are passed without braces around them. The texts go in unescaped, so an
    // argument with a quote or backslash would break the JSON.
    return QuoteRequest(1013, R"("Market":")" + std::string(market) + R"(","start_date":")" +
                                  std::string(start) + R"(","end_date":")" + std::string(end) + "\"");
}

// The host gives days as decimal numbers: 20170103 is split into 2017, 01 and 03 and comes out as
// "2017-01-03". The start and end texts are echoed, not rebuilt from numbers.
TEST_F(ReferenceData, TradingDaysComeAsDateTextsWithTheDatesAsSent) {
    // The key 1 is the market, which the request carries as the text "1".
    OnHost([](FakeQuoteHost& host) { host.tradeDates[1] = {20170103, 20170105}; });
    EXPECT_EQ(Ask(m_client, TradeDateLine("1", "2017-01-01", "2017-01-05")),
              QuoteReply(1013, "0", "",
                         R"({"Market":"1","TradeDateArr":["2017-01-03","2017-01-05"],)"
                         R"("end_date":"2017-01-05","start_date":"2017-01-01"})"));
    // The host receives the two dates as wide texts, start first, with their dashes kept.
    OnHost([](FakeQuoteHost& host) {
        EXPECT_EQ(host.dateArgs, (std::vector<std::wstring>{L"2017-01-01", L"2017-01-05"}));
    });
}

// An empty date must reach the host as a null pointer, not as a pointer to an empty text. The fake
// records a null as "<null>", which tells the two apart.
TEST_F(ReferenceData, EmptyDateTextsReachTheHostAsNullAndComeBackEmpty) {
    OnHost([](FakeQuoteHost& host) { host.tradeDates[1] = {20170105}; });
    EXPECT_EQ(Ask(m_client, TradeDateLine("1", "", "")),
              QuoteReply(1013, "0", "",
                         R"({"Market":"1","TradeDateArr":["2017-01-05"],"end_date":"","start_date":""})"));
    OnHost([](FakeQuoteHost& host) {
        EXPECT_EQ(host.dateArgs, (std::vector<std::wstring>{L"<null>", L"<null>"}));
    });
}

// Market 2 has no entry in the fake, and the reply then holds null, not an empty array. The dates
// "x" and "y" show that the texts are passed through without being checked as dates.
TEST_F(ReferenceData, NoTradingDaysGiveANullArray) {
    EXPECT_EQ(
        Ask(m_client, TradeDateLine("2", "x", "y")),
        QuoteReply(1013, "0", "", R"({"Market":"2","TradeDateArr":null,"end_date":"y","start_date":"x"})"));
}

// Division and remainder cut toward zero, so each part keeps the sign: -2147483648 gives -214748,
// -36 and -48. With the two dashes between them that is 15 characters, the longest text an int can
// produce, and a buffer for it needs 16. Zero still gets two digits for month and day.
TEST_F(ReferenceData, ExtremeDateValuesStillFitTheirText) {
    OnHost([](FakeQuoteHost& host) { host.tradeDates[1] = {INT_MIN, -20170105, 0}; });
    EXPECT_EQ(Ask(m_client, TradeDateLine("1", "a", "b")),
              QuoteReply(1013, "0", "",
                         R"({"Market":"1","TradeDateArr":["-214748--36--48","-2017--1--5","0-00-00"],)"
                         R"("end_date":"b","start_date":"a"})"));
}

// Requests that the generic reader refuses get no reply at all, and the host is not asked.
struct SilentCase {
    // Becomes the test's suffix, so it has to be unique in the table and made of letters, digits
    // and underscores.
    const char* name;
    std::string request;
    // The host operation that the request would have led to, whose call count must stay at 0.
    const char* hostCall;
};

// Each row breaks one thing: a member left out, a number or array where a text is expected, or no
// Version. These three protocols stay silent then, whereas 1039 answers a missing or numeric
// Version with 404, as its own table shows.
const SilentCase kSilentCases[] = {
    {"TradeDateWithoutStartDate", QuoteRequest(1013, R"("Market":"1","end_date":"2017-01-05")"),
     "GetTradeDates"},
    {"TradeDateWithNumericMarket", QuoteRequest(1013, R"("Market":1,"start_date":"","end_date":"")"),
     "GetTradeDates"},
    {"TradeDateWithoutVersion",
     R"({"Protocol":"1013","ReqParam":{"Market":"1","start_date":"","end_date":""}})", "GetTradeDates"},
    {"StockListWithoutStockType", QuoteRequest(1014, R"("Market":"1")"), "GetStockList"},
    {"StockListWithArrayMarket", QuoteRequest(1014, R"("Market":["1"],"StockType":"3")"), "GetStockList"},
    {"ExRightWithStockArrAsText", QuoteRequest(1025, R"("StockArr":"00700")"), "GetExRightInfo"},
    {"ExRightWithStockMissingItsCode", QuoteRequest(1025, R"("StockArr":[{"Market":"1"}])"),
     "GetExRightInfo"},
};

class ReferenceDataSilent : public ReferenceData, public testing::WithParamInterface<SilentCase> {};

TEST_P(ReferenceDataSilent, NoReplyAndNoHostRead) {
    // The empty reply makes this wait for the answers to two markers sent after the request. That
    // wait also makes the count below meaningful, since without it the count could be read before
    // the request was handled.
    ExpectAnswer(m_client, GetParam().request, "");
    EXPECT_EQ(HostCalls(GetParam().hostCall), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceDataSilent, testing::ValuesIn(kSilentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- 1014 stock lists ---

HostStockListItem ListItem(INT64 id, const wchar_t* code, const wchar_t* name, INT64 owner) {
    // Zeroing the item and copying at most one unit less than each buffer holds keeps every text
    // terminated, because wcsncpy writes no terminator when the source fills its limit.
    HostStockListItem item{};
    item.StockID = id;
    item.LotSize = 500;
    item.StockType = 5;
    std::wcsncpy(item.StockName, name, HOST_STOCK_LIST_NAME_UNITS - 1);
    std::wcsncpy(item.StockCode, code, HOST_CODE_UNITS - 1);
    item.StockChildType = 2;
    // An owner of 0 stands for no underlying, and the reply then carries market "0" and an empty
    // code.
    item.OwnerStockID = owner;
    std::wcsncpy(item.ListTime, L"2016-03-01", HOST_LIST_TIME_UNITS - 1);
    return item;
}

// The owner id has been turned into market "1" and code "00700". Numbers are sent as texts, and
// the members are in sorted key order, which the whole-text comparison depends on.
const std::string kWarrantItem =
    R"({"ListTime":"2016-03-01","LotSize":"500","OwnerMarketType":"1","OwnerStockCode":"00700",)"
    R"("StockChildType":"2","StockCode":"12345","StockID":"7001","StockName":"腾讯认购","StockType":"5"})";
const std::string kPlainItem =
    R"({"ListTime":"2016-03-01","LotSize":"500","OwnerMarketType":"0","OwnerStockCode":"",)"
    R"("StockChildType":"2","StockCode":"AAPL","StockID":"7002","StockName":"苹果","StockType":"5"})";

TEST_F(ReferenceData, StockListNamesEachUnderlyingAndKeepsTheRequestedMarket) {
    OnHost([](FakeQuoteHost& host) {
        // The key is the market and the stock type, in that order, as the request below names
        // them.
        host.stockLists[{3, 5}] = {ListItem(7001, L"12345", L"腾讯认购", kTencent),
                                   ListItem(7002, L"AAPL", L"苹果", 0)};
        host.stockListNullEntries = true;  // null pointers are skipped
    });
    // The reply's Market is the "3" that was asked for, although the first item's underlying
    // belongs to market 1. The items carry no market of their own, only that of the owner.
    EXPECT_EQ(Ask(m_client, QuoteRequest(1014, R"("Market":"3","StockType":"5")")),
              QuoteReply(1014, "0", "",
                         R"({"BasicInfoArr":[)" + kWarrantItem + "," + kPlainItem + R"(],"Market":"3"})"));
}

TEST_F(ReferenceData, StockListTextsFillingTheirWholeBufferAreCutAtItsEnd) {
    OnHost([](FakeQuoteHost& host) {
        HostStockListItem item = ListItem(7002, L"AAPL", L"苹果", 0);
        // Overwrites the terminator that ListItem left. Code that reads up to a zero would run on
        // into whatever follows the buffer, so the conversion has to stop at HOST_CODE_UNITS.
        std::wmemset(item.StockCode, L'A', HOST_CODE_UNITS);  // no terminating zero
        host.stockLists[{2, 5}] = {item};
    });
    const auto reply = Ask(m_client, QuoteRequest(1014, R"("Market":"2","StockType":"5")"));
    ASSERT_TRUE(reply.has_value());
    // The closing quote in the searched text matters: it rules out a code that goes on past the
    // buffer, while the key in front rules out one that starts late or is cut short.
    EXPECT_NE(reply->find(R"("StockCode":")" + std::string(HOST_CODE_UNITS, 'A') + "\""), std::string::npos);
}

// A market and type without a list are no error: the code is "0" and the array null. The type "-1"
// shows that a negative number gets through the reader.
TEST_F(ReferenceData, UnknownStockListIsEmptyWithErrCode0) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1014, R"("Market":"9","StockType":"-1")")),
              QuoteReply(1014, "0", "", R"({"BasicInfoArr":null,"Market":"9"})"));
}

// --- 1025 ex-right data ---

std::string ExRightLine(std::string_view stocks) {
    return QuoteRequest(1025, R"("StockArr":[)" + std::string(stocks) + "]");
}
// Used both inside requests and as the echoed stock in the 1039 reply, so its members have to stay
// in sorted order, without spaces.
const std::string kTencentItem = R"({"Market":"1","StockCode":"00700"})";
const std::string kAppleItem = R"({"Market":"2","StockCode":"AAPL"})";

HostExRightItem ExRightOf(INT64 id) {
    HostExRightItem item{};
    // Apart from the id and the date everything stays zero, divisors included, so a row of the
    // conversion table sees the effect of its own field alone.
    item.StockID = id;
    item.ExDivDate = 20170105;
    return item;
}

// The item's fields at their conversion of an all-zero item, with its date, market and code.
std::string ExRightText(std::string_view market, std::string_view code, std::string_view changed = {}) {
    std::string text = R"({"AllotmentPrice":"0","AllotmentRatio":"0","BackwarAdjFactorB":"0",)"
                       R"("BackwardAdjFactorA":"0","ExDivDate":"2017-01-05","ForwardAdjFactorA":"0",)"
                       R"("ForwardAdjFactorB":"0","Market":")" +
                       std::string(market) +
                       R"(","PerCashDiv":"0","PerShareDivRatio":"0",)"
                       R"("PerShareTransRatio":"0","SplitRatio":"0","StkSpoPrice":"0","StkSpoRatio":"0",)"
                       R"("StockCode":")" +
                       std::string(code) + "\"}";
    // The changed member is given as a whole, for example "SplitRatio":"10000". Everything before
    // the colon, quotes included, is the key to look for, and the old member is replaced up to the
    // next comma.
    if (!changed.empty()) {
        const std::string key = std::string(changed.substr(0, changed.find(':')));
        // The key has to exist in the text above: for one that is missing, find gives npos and
        // replace throws std::out_of_range.
        const std::size_t at = text.find(key);
        // StockCode cannot be changed this way. It is the last member, so no comma follows and the
        // replacement would swallow the closing brace as well.
        text.replace(at, text.find(',', at) - at, changed);
    }
    return text;
}

// An event of the host carries only a stock id. Market and code are looked up from the stocks that
// requests have named.
TEST_F(ReferenceData, ExRightEventsTakeMarketAndCodeFromTheStocksAsked) {
    OnHost([](FakeQuoteHost& host) { host.exRightItems = {ExRightOf(kTencent), ExRightOf(kApple)}; });
    EXPECT_EQ(Ask(m_client, ExRightLine(kTencentItem + "," + kAppleItem)),
              QuoteReply(1025, "0", "",
                         R"({"ExRightInfoArr":[)" + ExRightText("1", "00700") + "," +
                             ExRightText("2", "AAPL") + "]}"));
    // Both ids go out in one call, in request order, not in one call per stock.
    OnHost([](FakeQuoteHost& host) {
        EXPECT_EQ(host.exRightCalls, (std::vector<std::vector<INT64>>{{kTencent, kApple}}));
    });
}

// The same request for 00700 is sent at the start and at the end, and the host returns the same
// foreign event both times. Only the request in between, which names 600519, turns market "0" and
// the empty code into "3" and "600519".
TEST_F(ReferenceData, ExRightEventOfAStockNeverAskedHasMarket0AndNoCode) {
    OnHost([](FakeQuoteHost& host) { host.exRightItems = {ExRightOf(kMoutai)}; });
    EXPECT_EQ(Ask(m_client, ExRightLine(kTencentItem)),
              QuoteReply(1025, "0", "", R"({"ExRightInfoArr":[)" + ExRightText("0", "") + "]}"));
    // Asked once, the stock is known to every later answer.
    EXPECT_EQ(Ask(m_client, ExRightLine(R"({"Market":"3","StockCode":"600519"})")),
              QuoteReply(1025, "0", "", R"({"ExRightInfoArr":[)" + ExRightText("3", "600519") + "]}"));
    OnHost([](FakeQuoteHost& host) { host.exRightItems = {ExRightOf(kMoutai)}; });
    EXPECT_EQ(Ask(m_client, ExRightLine(kTencentItem)),
              QuoteReply(1025, "0", "", R"({"ExRightInfoArr":[)" + ExRightText("3", "600519") + "]}"));
}

// With no stocks the host is still called once, with a null pointer for the ids. The 1039 request
// without stocks differs: it makes no host call.
TEST_F(ReferenceData, EmptyStockArrAsksTheHostWithoutIds) {
    EXPECT_EQ(Ask(m_client, ExRightLine("")), QuoteReply(1025, "0", "", R"({"ExRightInfoArr":null})"));
    OnHost([](FakeQuoteHost& host) { EXPECT_EQ(host.exRightNullIds, 1); });
}

// One unknown stock fails the whole request, even after a known one, and the check comes before
// the host is read. The 402 keeps its body with a null array here, while the 402 of 1039 has no
// body.
TEST_F(ReferenceData, UnknownExRightStockIs402WithItsBodyAndTheHostIsNotAsked) {
    EXPECT_EQ(Ask(m_client, ExRightLine(kTencentItem + R"(,{"Market":"1","StockCode":"99999"})")),
              QuoteReply(1025, "402", "找不到股票！", R"({"ExRightInfoArr":null})"));
    EXPECT_EQ(HostCalls("GetExRightInfo"), 0);
}

TEST_F(ReferenceData, FailedExRightReadOfTheFirstRequestLeavesTheSecondItsData) {
    OnHost([](FakeQuoteHost& host) {
        host.exRightItems = {ExRightOf(kTencent)};
        // The results are used up call by call: the first read fails, the second succeeds.
        host.exRightResults = {false, true};
    });
    const std::string line = ExRightLine(kTencentItem);
    // Both lines go out in one write, so the second can already be waiting while the first is
    // handled. The failure must be answered to the first alone, and the second must still get its
    // event.
    ASSERT_TRUE(m_client.Send(line + "\r\n" + line + "\r\n"));
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1025, "400", "未知错误！", R"({"ExRightInfoArr":null})"));
    EXPECT_EQ(m_client.ReadMessage(),
              QuoteReply(1025, "0", "", R"({"ExRightInfoArr":[)" + ExRightText("1", "00700") + "]}"));
}

// Each row sets one host field of an all-zero event and names the member it changes.
struct ExRightCase {
    // The setter is a plain function pointer, which works because the lambdas in the table capture
    // nothing. The member is the full key and value as ExRightText expects them.
    const char* name;
    void (*set)(HostExRightItem&);
    const char* member;
};

const ExRightCase kExRightCases[] = {
    {"SplitOneForTen", [](HostExRightItem& e) { e.SplitBase = 10, e.SplitErt = 1; },
     R"("SplitRatio":"10000")"},
    {"SplitOverZeroIsZero", [](HostExRightItem& e) { e.SplitErt = 7; }, R"("SplitRatio":"0")"},
    {"IntegerRatioHasNoDrift", [](HostExRightItem& e) { e.PerShareDivBase = 100, e.PerShareDivErt = 29; },
     R"("PerShareDivRatio":"29000")"},
    {"IntegerRatio57Over100", [](HostExRightItem& e) { e.AllotmentBase = 100, e.AllotmentErt = 57; },
     R"("AllotmentRatio":"57000")"},
    {"RatioIsCutTowardZero", [](HostExRightItem& e) { e.PerShareTransBase = 3, e.PerShareTransErt = 1; },
     R"("PerShareTransRatio":"33333")"},
    {"HugeRatioSaturates", [](HostExRightItem& e) { e.StkSpoBase = 1, e.StkSpoErt = UINT32_MAX; },
     R"("StkSpoRatio":"2147483647")"},
    {"CashDividendHasNoDrift", [](HostExRightItem& e) { e.PerCashDiv = 0.29, e.CashDivDivisor = 1; },
     R"("PerCashDiv":"29000")"},
    {"CashDividendOverItsDivisor", [](HostExRightItem& e) { e.PerCashDiv = 1.0, e.CashDivDivisor = 3; },
     R"("PerCashDiv":"33333")"},
    {"CashDividendWithoutDivisorIsZero", [](HostExRightItem& e) { e.PerCashDiv = 5.0; },
     R"("PerCashDiv":"0")"},
    {"NegativeCashDividendIsCutTowardZero",
     [](HostExRightItem& e) { e.PerCashDiv = -0.29, e.CashDivDivisor = 1; }, R"("PerCashDiv":"-29000")"},
    {"NanCashDividendIsZero", [](HostExRightItem& e) { e.PerCashDiv = std::nan(""), e.CashDivDivisor = 1; },
     R"("PerCashDiv":"0")"},
    {"FactorIsRounded", [](HostExRightItem& e) { e.ForwardAdjFactorA = 1.5; },
     R"("ForwardAdjFactorA":"150000")"},
    {"FactorHalfRoundsAwayFromZero", [](HostExRightItem& e) { e.ForwardAdjFactorB = -0.000025; },
     R"("ForwardAdjFactorB":"-3")"},
    {"HugeFactorSaturates", [](HostExRightItem& e) { e.BackwardAdjFactorA = 1e300; },
     R"("BackwardAdjFactorA":"9223372036854775807")"},
    {"MisspelledFactorKey", [](HostExRightItem& e) { e.BackwardAdjFactorB = 2.0; },
     R"("BackwarAdjFactorB":"200000")"},
    {"AllotmentPrice", [](HostExRightItem& e) { e.AllotmentPrice = 12.345; },
     R"("AllotmentPrice":"1234500")"},
    {"InfiniteSpoPriceSaturates", [](HostExRightItem& e) { e.StkSpoPrice = -HUGE_VAL; },
     R"("StkSpoPrice":"-9223372036854775808")"},
    {"LargestDateIsAnUnsignedDate", [](HostExRightItem& e) { e.ExDivDate = UINT32_MAX; },
     R"("ExDivDate":"429496-72-95")"},
};

// Runs each row against a single event of 00700. The date row needs unsigned arithmetic:
// 4294967295 splits into 429496, 72 and 95, while as a signed int it would be -1.
class ExRightConversion : public ReferenceData, public testing::WithParamInterface<ExRightCase> {};

TEST_P(ExRightConversion, Member) {
    OnHost([](FakeQuoteHost& host) {
        HostExRightItem item = ExRightOf(kTencent);
        // GetParam is a static member, so this lambda can call it without capturing the fixture.
        GetParam().set(item);
        host.exRightItems = {item};
    });
    // The whole item is compared, so a row also fails when its host field changes a member other
    // than the one it names.
    EXPECT_EQ(Ask(m_client, ExRightLine(kTencentItem)),
              QuoteReply(1025, "0", "",
                         R"({"ExRightInfoArr":[)" + ExRightText("1", "00700", GetParam().member) + "]}"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExRightConversion, testing::ValuesIn(kExRightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- 1039 suspension days ---

std::string SuspendLine(std::string_view stocks, std::string_view start = "2017-01-01",
                        std::string_view end = "2017-02-01") {
    // The cookie is fixed at "9", and the replies below expect it back unchanged.
    return QuoteRequest(1039, R"("Cookie":"9","start_date":")" + std::string(start) + R"(","end_date":")" +
                                  std::string(end) + R"(","StockArr":[)" + std::string(stocks) + "]");
}

TEST_F(ReferenceData, SuspensionDaysOfEachStockInRequestOrder) {
    // Bit 32 is set in the first day to show that only the low 32 bits count: it must still come
    // out as D20170103.
    OnHost([](FakeQuoteHost& host) { host.suspendDays[kApple] = {(INT64{1} << 32) | 20170103, 20170104}; });
    // AAPL is asked first, so the expected order is that of the request. 00700 has no days in the
    // fake and stays in the list with a null SuspendArr.
    EXPECT_EQ(Ask(m_client, SuspendLine(kAppleItem + "," + kTencentItem)),
              QuoteReply(1039, "0", "",
                         R"({"Cookie":"9","StockArr":[)" + kAppleItem + "," + kTencentItem +
                             R"(],"StockSuspendArr":[{"Market":"2","StockCode":"AAPL","SuspendArr":)"
                             R"([{"SuspendTime":"D20170103"},{"SuspendTime":"D20170104"}]},)"
                             R"({"Market":"1","StockCode":"00700","SuspendArr":null}],)"
                             R"("end_date":"2017-02-01","start_date":"2017-01-01"})"));
}

TEST_F(ReferenceData, SuspensionWithoutStocksAsksNothing) {
    EXPECT_EQ(
        Ask(m_client, SuspendLine("", "", "")),
        QuoteReply(1039, "0", "",
                   R"({"Cookie":"9","StockArr":null,"StockSuspendArr":null,"end_date":"","start_date":""})"));
    // The host is read per stock here, so an empty list leaves nothing to ask.
    EXPECT_EQ(HostCalls("GetSuspendDays"), 0);
}

// Each date is turned into null by itself: an empty start does not affect the end that was sent.
TEST_F(ReferenceData, SuspensionDatesReachTheHostAsSentOrNull) {
    EXPECT_TRUE(Ask(m_client, SuspendLine(kTencentItem, "", "2017-02-01")).has_value());
    OnHost([](FakeQuoteHost& host) {
        EXPECT_EQ(host.dateArgs, (std::vector<std::wstring>{L"<null>", L"2017-02-01"}));
    });
}

struct ReplyCase {
    const char* name;
    std::string request;
    std::string reply;
};

// None of these rows gets as far as the host. 00700 exists in market 1 but not in market 2, so the
// pair is unknown and the whole request fails. An unreadable Version is answered as "0". Without
// start_date the members after it are not taken over either: end_date and the stocks come back
// empty although they were sent, yet the code is "0".
const ReplyCase kSuspendCases[] = {
    {"UnknownStockIs402", SuspendLine(kTencentItem + R"(,{"Market":"2","StockCode":"00700"})"),
     QuoteReply(1039, "402", "找不到股票！")},
    {"MissingVersionIs404WithVersion0",
     R"({"Protocol":"1039","ReqParam":{"start_date":"","end_date":"","StockArr":[]}})",
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1039","Version":"0"})"
     "\r\n\r\n"},
    {"NumericVersionIs404", R"({"Version":1,"Protocol":"1039","ReqParam":{}})",
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1039","Version":"0"})"
     "\r\n\r\n"},
    {"MissingStartDateReadsNoStocks",
     QuoteRequest(1039, R"("end_date":"x","StockArr":[)" + kTencentItem + "]"),
     QuoteReply(1039, "0", "",
                R"({"Cookie":"0","StockArr":null,"StockSuspendArr":null,"end_date":"","start_date":""})")},
};

class SuspendAnswers : public ReferenceData, public testing::WithParamInterface<ReplyCase> {};

TEST_P(SuspendAnswers, Reply) {
    EXPECT_EQ(Ask(m_client, GetParam().request), GetParam().reply);
    // The reply has arrived by now, so a host read made for this request would already be counted.
    EXPECT_EQ(HostCalls("GetSuspendDays"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuspendAnswers, testing::ValuesIn(kSuspendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- 1037 user switch ---

const std::string kDigest = "0123456789abcdef0123456789abcdef";

std::string SwitchLine(std::string_view cookie, std::string_view user = "77") {
    // Every line built here carries the same digest, so the tests can vary the cookie and the user
    // alone.
    return QuoteRequest(1037, R"("Cookie":")" + std::string(cookie) + R"(","UserID":")" + std::string(user) +
                                  R"(","PasswordMD5":")" + kDigest + "\"");
}

// A request the handler answers, sent after the 1037 lines: once it is answered they were all handled.
void ExpectHandledBefore(testsupport::TcpClient& client) {
    // No list is set for market 9, so the reply is known without preparing the host. It has to be
    // sent on the same connection as the 1037 lines, as its place behind them is what proves they
    // were handled.
    EXPECT_EQ(Ask(client, QuoteRequest(1014, R"("Market":"9","StockType":"1")")),
              QuoteReply(1014, "0", "", R"({"BasicInfoArr":null,"Market":"9"})"));
}

TEST_F(ReferenceData, UserSwitchReachesTheHostAndIsNeverAnswered) {
    ASSERT_TRUE(m_client.Send(SwitchLine("5") + "\r\n"));
    // With no reply to read, the host's record is the only sign of success. The markers afterwards
    // show that the switch sent nothing back.
    EXPECT_TRUE(m_world.WaitUntil([&] { return !m_world.host.switchUsers.empty(); }));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    OnHost([](FakeQuoteHost& host) {
        // In a lambda a failed ASSERT leaves only the lambda, which is enough here to keep the
        // next line from reading an empty vector.
        ASSERT_EQ(host.switchUsers.size(), 1U);
        EXPECT_EQ(host.switchUsers[0], std::make_pair(INT64{77}, kDigest));
    });
}

TEST_F(ReferenceData, UserSwitchesThatDoNotReachTheHost) {
    // The lines fail in different ways: a cookie of 0, no cookie, no Version, and a ReqParam that
    // is a text and not an object.
    const std::string lines[] = {
        SwitchLine("0"),
        QuoteRequest(1037, R"("UserID":"77","PasswordMD5":"x")"),  // no cookie reads as 0
        R"({"Protocol":"1037","ReqParam":{"Cookie":"5","UserID":"77","PasswordMD5":"x"}})",
        R"({"Version":"1","Protocol":"1037","ReqParam":"Cookie"})",
    };
    for (const std::string& line : lines) ASSERT_TRUE(m_client.Send(line + "\r\n"));
    // Without this wait the check below could pass simply because the lines had not been read yet.
    ExpectHandledBefore(m_client);
    OnHost([](FakeQuoteHost& host) { EXPECT_TRUE(host.switchUsers.empty()); });
}

// A cookie other than 0 is all the switch asks for. A missing UserID reaches the host as 0 and a
// missing digest as an empty text.
TEST_F(ReferenceData, UserSwitchWithoutUserStillSwitchesWithEmptyValues) {
    ASSERT_TRUE(m_client.Send(QuoteRequest(1037, R"("Cookie":"3")") + "\r\n"));
    ExpectHandledBefore(m_client);
    OnHost([](FakeQuoteHost& host) {
        EXPECT_EQ(host.switchUsers, (std::vector<std::pair<INT64, std::string>>{{0, ""}}));
    });
}

}  // namespace
}  // namespace quotetest

namespace quotetest {
namespace {

// Builds the parsed form of a 1037 line for handing straight to the handler. Assigning through
// ReqParam turns the null value into an object on first use.
Json::Value SwitchRequest(std::string_view cookie) {
    Json::Value request;
    request["Version"] = "1";
    request["Protocol"] = "1037";
    request["ReqParam"]["Cookie"] = std::string(cookie);
    request["ReqParam"]["UserID"] = "77";
    request["ReqParam"]["PasswordMD5"] = kDigest;
    return request;
}

// The handler gets the request as const: the tree and the line are wiped by the module once handled (the
// memory test of the secret lines follows a 1037 line there).
TEST(UserSwitch, TheDigestReachesTheHostOnlyWithACookie) {
    FakeQuoteHost host;
    CPluginSwitchUser handler;
    // The handler gets no owner, only the host, so everything runs on the test's own thread and
    // the result can be read without waiting.
    handler.Init(nullptr, &host);
    for (const char* cookie : {"5", "0"}) {
        const Json::Value request = SwitchRequest(cookie);
        handler.SetQuoteReqData(1037, request, 3);
    }
    // Exactly one entry may be there: the call with cookie "5" made it, and the one with "0" added
    // none.
    EXPECT_EQ(host.switchUsers, (std::vector<std::pair<INT64, std::string>>{{77, kDigest}}));
}

}  // namespace
}  // namespace quotetest
