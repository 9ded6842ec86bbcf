/*
 * These tests cover the snapshot request, protocol 1015, whose answer comes in two steps. The
 * plug-in asks the host and gets a cookie; later the host calls OnSnapshotResult with that cookie,
 * and the records become the reply. The tests play the host's part: they wait for the recorded
 * call, take its cookie and deliver records on the window thread. One table checks how record
 * fields are converted, another the requests refused before the host is asked. The remaining tests
 * deal with host refusals, the time limit, foreign or equal cookies and closed connections.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// The ids under which the host knows 00700 and AAPL, as the recorded calls and the StockID texts
// below expect them.
constexpr INT64 kTencent = 1001;
constexpr INT64 kApple = 2002;
constexpr INT64 kWarrant = 4004;
const std::string kAskBoth = QuoteRequest(
    1015, R"("StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"2","StockCode":"AAPL"}])");
const std::string kAskTencent = QuoteRequest(1015, R"("StockArr":[{"Market":"1","StockCode":"00700"}])");
// The body that goes with every error here, and also with a success that has no records: null, not
// an empty array.
const std::string kNoItems = R"({"SnapshotArr":null})";

// A record with every block filled; rows of the conversion table change one field of it.
HostSnapshotRecord BaselineRecord() {
    // The values are picked so that each conversion shows in its text. Tests that change a field
    // rely on the others staying as they are here.
    HostSnapshotRecord record{};
    record.StockID = kTencent;
    record.RetErrCode = 0;
    record.StockType = 3;
    // Prices are sent in thousandths, so 12.5 becomes "12500". The opening price below differs
    // from it, which lets a test tell which of the two the price step is asked for.
    record.NominalPrice = 12.5;
    record.LastClose = 12.25;
    record.OpenPrice = 12.3;
    record.UpdateTime = 0x100000005LL;  // only the low 32 bits are formatted
    record.SuspendFlag = 0;
    record.ListingStatus = 1;
    record.ListingDate = 20040616;
    record.Volume = 9876543210LL;
    record.Turnover = 123456789.125;
    record.HighestPrice = 12.6;
    record.LowestPrice = 12.1;
    record.TurnoverRate = 0.0123f;
    record.LotSize = 100;
    record.EqtValid = 1;
    // Market values are shares times the nominal price, in thousandths: 1000 * 12.5 gives
    // "12500000", and the 400 outstanding shares give "5000000".
    record.IssuedShares = 1000;
    record.NetAssetValue = 2.5;
    record.NetProfit = -1.75;
    record.EarningPerShare = 0.4;
    record.OutStandingShares = 400;
    record.NetAssetPerShare = 3.25;
    record.EYRatio = 0.35;
    record.PERatio = 18.5;
    record.PBRatio = 2.25;
    record.WrtValid = 1;
    record.ConversionRatio = 10;
    record.WrtType = 2;
    record.StrikePrice = 15.5;
    record.MaturityDate = 20;
    record.EndTradeDate = 30;
    // The underlying is found by its id although the request names only 00700, so its code does
    // not depend on the stocks asked for.
    record.OwnerStockID = kApple;
    record.RecoveryPrice = 1.5;
    record.StreetVol = 777;
    record.IssueVol = 888;
    record.StreetRatio = 0.125;
    record.Delta = 0.5;
    record.ImpliedVolatility = 0.25;
    record.Premium = 0.0625;
    return record;
}

// No message gives a null value. Reading members of a const null value gives null again, so a
// missing reply ends in failed expectations and not in a crash. The line breaks that close a
// message are plain white space to the reader.
Json::Value Parsed(const std::optional<std::string>& text) {
    Json::Value root;
    if (text) Json::Reader().parse(*text, root);
    return root;
}

class Snapshot : public testing::Test {
protected:
    void SetUp() override {
        // The host's data is changed on the window thread, where the plug-in reads it.
        m_world.OnWindowThread([&] {
            m_world.host.stocks.push_back({kWarrant, 1, L"12345"});
            // The step the fake returns for any price in these tests, seen again as PriceSpread
            // "5".
            m_world.host.priceSpread = 5;
        });
        ASSERT_TRUE(m_client.Connected());
    }

    // Sends the request and waits until the host was asked; the cookie it gave, 0 when it was not asked.
    int AskHost(const std::string& request, std::size_t callsBefore = 0) {
        // A failed send, like a wait that runs out, ends in cookie 0, which the callers can take
        // as "not asked".
        if (!m_client.Send(request + "\r\n")) return 0;
        int cookie = 0;
        m_world.WaitUntil([&] {
            // Ignores the calls made before this request. Without the count, a second request
            // would at once be given the cookie of the first.
            if (m_world.host.snapshotCalls.size() <= callsBefore) return false;
            cookie = m_world.host.snapshotCalls.back().cookie;
            return true;
        });
        return cookie;
    }

    // Plays the host's callback. An empty list is delivered as a null pointer with count 0.
    // OnWindowThread returns only after the call, so the records have to live no longer than this
    // method.
    void Answer(int cookie, const std::vector<HostSnapshotRecord>& records) {
        m_world.OnWindowThread([&] {
            m_world.Info()->OnSnapshotResult(cookie, records.empty() ? nullptr : records.data(),
                                             static_cast<int>(records.size()));
        });
    }

    // The one item of the answer to a request for 00700 answered with the record.
    Json::Value ItemFor(const HostSnapshotRecord& record) {
        // The order is fixed: the cookie exists only once the host has been asked, and the reply
        // only once that cookie has been answered.
        const int cookie = AskHost(kAskTencent);
        Answer(cookie, {record});
        const Json::Value reply = Parsed(m_client.ReadMessage());
        return reply["RetData"]["SnapshotArr"][0];
    }

    // Declared before m_client, which needs its port and has to be closed first.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

TEST_F(Snapshot, OneHostRequestAsksEveryStockInRequestOrder) {
    const int cookie = AskHost(kAskBoth);
    ASSERT_NE(cookie, 0);
    m_world.OnWindowThread([&] {
        // One call for both stocks. If this fails, the lambda is left before the next line reads
        // the first entry.
        ASSERT_EQ(m_world.host.snapshotCalls.size(), 1u);
        EXPECT_EQ(m_world.host.snapshotCalls[0].stockIds, (std::vector<INT64>{kTencent, kApple}));
    });
    // Only the id differs from the first record, so the code and market of the second item must
    // have been looked up by id.
    HostSnapshotRecord apple = BaselineRecord();
    apple.StockID = kApple;
    Answer(cookie, {BaselineRecord(), apple});
    const Json::Value reply = Parsed(m_client.ReadMessage());
    EXPECT_EQ(reply["ErrCode"], "0");
    EXPECT_EQ(reply["ErrDesc"], "");
    ASSERT_EQ(reply["RetData"]["SnapshotArr"].size(), 2u);
    EXPECT_EQ(reply["RetData"]["SnapshotArr"][0]["StockCode"], "00700");
    EXPECT_EQ(reply["RetData"]["SnapshotArr"][1]["StockCode"], "AAPL");
    EXPECT_EQ(reply["RetData"]["SnapshotArr"][1]["MarketType"], "2");
}

struct ItemCase {
    const char* name;
    // Changes the baseline before it is sent; a row that leaves it empty checks the baseline
    // itself.
    void (*change)(HostSnapshotRecord&);
    // Only the members listed are compared. The texts are exact, since numbers are sent as texts
    // too.
    std::vector<std::pair<const char*, const char*>> members;  // key, expected text
};

// Prices and most ratios are scaled by 1000, but TurnoverRate, StreetRatio and Premium by 100000:
// 0.0123 becomes 1230 and 0.0625 becomes 6250, while a Delta of 0.5 becomes 500. UpdateTime keeps
// all its bits, though its text uses the low 32: 0x100000005 is sent as 4294967301 and as T5. With
// EqtValid or WrtValid at 0 the plain fields still pass; only the values derived from them, such
// as market values, date texts and the underlying, are left at zero or empty.
const ItemCase kItemCases[] = {
    {"PricesAreThousandths",
     [](HostSnapshotRecord&) {},
     {{"NominalPrice", "12500"},
      {"LastClose", "12250"},
      {"OpenPrice", "12300"},
      {"HighestPrice", "12600"},
      {"LowestPrice", "12100"},
      {"Turnover", "123456789125"},
      {"Eqt_NetAssetValue", "2500"},
      {"Eqt_NetProfit", "-1750"},
      {"Wrt_StrikePrice", "15500"},
      {"Wrt_RecoveryPrice", "1500"}}},
    {"RatiosOfThousandthsAndHundredThousandths",
     [](HostSnapshotRecord&) {},
     {{"TurnoverRate", "1230"},
      {"Eqt_EYRatio", "350"},
      {"Eqt_PERatio", "18500"},
      {"Eqt_PBRatio", "2250"},
      {"Wrt_StreetRatio", "12500"},
      {"Wrt_Delta", "500"},
      {"Wrt_ImpliedVolatility", "250"},
      {"Wrt_Premium", "6250"}}},
    {"HalvesRoundAwayFromZero",
     [](HostSnapshotRecord& r) {
         // 0.0025 is 2.5 thousandths, which goes to 3, and its negative to -3.
         r.NominalPrice = 0.0025;
         r.LastClose = -0.0025;
     },
     {{"NominalPrice", "3"}, {"LastClose", "-3"}}},
    {"HugeValuesSaturateInsteadOfOverflowing",
     [](HostSnapshotRecord& r) {
         // The limit follows the type of the result: the price stops at the largest 64-bit
         // integer, the ratio below at the smallest 32-bit one.
         r.NominalPrice = 1e300;
         r.PERatio = -1e300;
     },
     {{"NominalPrice", "9223372036854775807"}, {"Eqt_PERatio", "-2147483648"}}},
    {"HostValuesPassUnchanged",
     [](HostSnapshotRecord&) {},
     {{"StockID", "1001"},
      {"StockType", "3"},
      {"UpdateTime", "4294967301"},
      {"ListingDate", "20040616"},
      {"Volume", "9876543210"},
      {"LotSize", "100"},
      {"Eqt_IssuedShares", "1000"},
      {"Wrt_ConversionRatio", "10"},
      {"Wrt_StreetVol", "777"}}},
    {"StockFromTheStockIdCache", [](HostSnapshotRecord&) {}, {{"StockCode", "00700"}, {"MarketType", "1"}}},
    {"IdUnknownToTheCacheLeavesTheStockEmpty",
     [](HostSnapshotRecord& r) { r.StockID = 9999; },
     {{"StockID", "9999"}, {"StockCode", ""}, {"MarketType", "0"}}},
    {"UpdateTimeTextOfTheLow32Bits", [](HostSnapshotRecord&) {}, {{"UpdateTimeStr", "T5"}}},
    {"MarketValuesFromTheNominalPrice",
     [](HostSnapshotRecord&) {},
     {{"TotalMarketVal", "12500000"}, {"CircularMarketVal", "5000000"}}},
    {"NoEquityBlockNoMarketValues",
     [](HostSnapshotRecord& r) { r.EqtValid = 0; },
     {{"Eqt_Valid", "0"}, {"TotalMarketVal", "0"}, {"CircularMarketVal", "0"}, {"Eqt_IssuedShares", "1000"}}},
    {"WarrantTextsAndUnderlying",
     [](HostSnapshotRecord&) {},
     {{"Wrt_Valid", "1"},
      {"Wrt_MaturityDateStr", "T20"},
      {"Wrt_EndTradeDateStr", "T30"},
      {"Wrt_OwnerStockCode", "AAPL"},
      {"Wrt_OwnerMarketType", "2"}}},
    {"NoWarrantBlockNoTextsNorUnderlying",
     [](HostSnapshotRecord& r) { r.WrtValid = 0; },
     {{"Wrt_MaturityDateStr", ""},
      {"Wrt_EndTradeDateStr", ""},
      {"Wrt_OwnerStockCode", ""},
      {"Wrt_OwnerMarketType", "0"},
      {"Wrt_Type", "2"}}},
    {"WarrantWithoutUnderlying",
     [](HostSnapshotRecord& r) { r.OwnerStockID = 0; },
     {{"Wrt_OwnerStockCode", ""}, {"Wrt_OwnerMarketType", "0"}, {"Wrt_MaturityDateStr", "T20"}}},
    {"HostResultOfTheStock", [](HostSnapshotRecord& r) { r.RetErrCode = 7; }, {{"RetErrCode", "7"}}},
};

class SnapshotItems : public Snapshot, public testing::WithParamInterface<ItemCase> {};

TEST_P(SnapshotItems, Members) {
    // A new record for each row, so that no change carries over into the next.
    HostSnapshotRecord record = BaselineRecord();
    GetParam().change(record);
    const Json::Value item = ItemFor(record);
    // The key is added to the message because one row checks several members.
    for (const auto& [key, expected] : GetParam().members) EXPECT_EQ(item[key], expected) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotItems, testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Snapshot, PriceStepIsTheOneAtTheOpeningPrice) {
    const Json::Value item = ItemFor(BaselineRecord());
    EXPECT_EQ(item["PriceSpread"], "5");
    // The step was asked for once, with the opening price in thousandths: 12.3 gives 12300. The
    // nominal price would have shown up as 12500.
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.spreadPrices, std::vector<int>{12300}); });
}

TEST_F(Snapshot, AnswerWithoutRecordsIsASuccessWithoutItems) {
    // The empty list arrives as a null pointer with count 0, and that is still a success, not an
    // error.
    Answer(AskHost(kAskTencent), {});
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1015, "0", "", kNoItems));
}

TEST_F(Snapshot, CountWithoutRecordsIsASuccessWithoutItems) {
    const int cookie = AskHost(kAskTencent);
    // A count of 3 with a null pointer: the pointer has to be checked before the count is used, or
    // the conversion would read through null.
    m_world.OnWindowThread([&] { m_world.Info()->OnSnapshotResult(cookie, nullptr, 3); });
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1015, "0", "", kNoItems));
}

// 404 is for a list that is missing, empty or of the wrong type, or holds a stock with a member of
// the wrong type. 402 is for stocks that can be read but not found, and one of them fails the
// whole request. A null in the list counts as an unknown stock, not as a malformed one. The market
// 99999999999 does not fit in 32 bits and must not wrap round to a market that exists.
const AnswerCase kErrorCases[] = {
    {"EmptyStockList", QuoteRequest(1015, R"("StockArr":[])"),
     QuoteReply(1015, "404", "参数错误！", kNoItems)},
    {"MissingStockList", QuoteRequest(1015, ""), QuoteReply(1015, "404", "参数错误！", kNoItems)},
    {"NullStockList", QuoteRequest(1015, R"("StockArr":null)"),
     QuoteReply(1015, "404", "参数错误！", kNoItems)},
    {"StockListOfTheWrongType", QuoteRequest(1015, R"("StockArr":"00700")"),
     QuoteReply(1015, "404", "参数错误！", kNoItems)},
    {"StockOfTheWrongType", QuoteRequest(1015, R"("StockArr":[{"Market":1,"StockCode":"00700"}])"),
     QuoteReply(1015, "404", "参数错误！", kNoItems)},
    {"UnknownStockAmongKnownOnes",
     QuoteRequest(1015,
                  R"("StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"1","StockCode":"99999"}])"),
     QuoteReply(1015, "402", "找不到股票！", kNoItems)},
    {"NullStockIsUnknown", QuoteRequest(1015, R"("StockArr":[null])"),
     QuoteReply(1015, "402", "找不到股票！", kNoItems)},
    {"HugeMarketIsUnknown",
     QuoteRequest(1015, R"("StockArr":[{"Market":"99999999999","StockCode":"00700"}])"),
     QuoteReply(1015, "402", "找不到股票！", kNoItems)},
    {"NegativeMarketIsUnknown", QuoteRequest(1015, R"("StockArr":[{"Market":"-1","StockCode":"00700"}])"),
     QuoteReply(1015, "402", "找不到股票！", kNoItems)},
};

class SnapshotErrors : public Snapshot, public testing::WithParamInterface<AnswerCase> {};

TEST_P(SnapshotErrors, AnsweredWithoutAskingTheHost) {
    ExpectAnswer(m_client, GetParam());
    // The reply has been received, so a call made for this request would already be in the list.
    m_world.OnWindowThread([&] { EXPECT_TRUE(m_world.host.snapshotCalls.empty()); });
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotErrors, testing::ValuesIn(kErrorCases), CaseName);

// The numeric Version makes the header unreadable, and the reply gives Version "0" in its place.
// The protocol number and the usual null body are kept, so the client can still tell which request
// failed.
TEST_F(Snapshot, UnreadableHeaderIsStillAnsweredUnderTheSnapshotNumber) {
    EXPECT_EQ(
        Ask(m_client, R"({"Version":1,"Protocol":"1015","ReqParam":{"StockArr":[]}})"),
        R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1015","RetData":{"SnapshotArr":null},"Version":"0"})"
        "\r\n\r\n");
}

TEST_F(Snapshot, RefusedRequestGetsTheHostResultsCodeAndText) {
    // The result 7 has a code and text of its own, 405; the 6 in the next test falls under the
    // general 400, with its number added to the text.
    m_world.OnWindowThread([&] { m_world.host.snapshotResult = 7; });
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1015, "405", "请求查询频率限制导致失败", kNoItems));
}

TEST_F(Snapshot, RefusalIsAnsweredWithAHeaderOfItsOwn) {
    m_world.OnWindowThread([&] { m_world.host.snapshotResult = 6; });
    // The request says Version 3, but the expected reply is built without being told so: the
    // header of a refusal does not follow that of the request.
    const std::string request =
        R"({"Version":"3","Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"}]}})";
    EXPECT_EQ(Ask(m_client, request), QuoteReply(1015, "400", "请求未知错误:6", kNoItems));
}

TEST_F(Snapshot, AcceptedWithoutCookieIsAnUnknownError) {
    // The host accepts the request but hands out no cookie. No later answer could be matched to
    // it, so it has to be failed at once, and only once, as the markers confirm.
    m_world.OnWindowThread([&] { m_world.host.snapshotWritesCookie = false; });
    EXPECT_EQ(Ask(m_client, kAskTencent), QuoteReply(1015, "400", "请求遇到未知错误", kNoItems));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(Snapshot, UnansweredRequestTimesOutIsCancelledAndItsLateAnswerDropped) {
    // Capturing starts before the request, so that the debug line of the timeout cannot be missed.
    testing::internal::CaptureStderr();
    // Frozen before the request is sent, so that its age is exactly the time added below.
    m_world.FreezeClock();
    const int cookie = AskHost(kAskTencent);
    m_world.AdvanceClock(kRequestLifeMs);
    // The age is now equal to the limit, and a sweep has begun since. The markers come behind that
    // sweep on the window thread, so their answers arriving first prove that the limit itself is
    // not yet too old.
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "a sweep answered it after exactly ten seconds";
    // One millisecond more makes the request older than the limit. The sweep timer itself keeps
    // real time, so the reply is given two seconds to come.
    m_world.AdvanceClock(1);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)), QuoteReply(1015, "502", "请求超时！", kNoItems));
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_NE(debugOutput.find("snapshot req timeout, cookie=" + std::to_string(cookie) + "\n"),
              std::string::npos);
    // The host is told to cancel the same cookie, once.
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.cancelledSnapshots, std::vector<int>{cookie}); });
    // The answer comes after the timeout has been replied to. It must find no waiting request, or
    // the client would get two replies to one line.
    Answer(cookie, {BaselineRecord()});
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(Snapshot, AnswerForAnUnknownCookieChangesNothing) {
    const int cookie = AskHost(kAskTencent);
    // Neither a cookie that nobody waits for nor 0 may produce a reply or use up the waiting
    // request, which is why the true cookie is answered last.
    Answer(cookie + 100, {BaselineRecord()});
    Answer(0, {BaselineRecord()});
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    Answer(cookie, {});
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1015, "0", "", kNoItems));
}

TEST_F(Snapshot, SecondRequestUnderAnEqualCookieFailsInsteadOfTakingTheOthersStocks) {
    // Set before each of the two requests, so that the host gives both the cookie 77.
    m_world.OnWindowThread([&] { m_world.host.nextSnapshotCookie = 77; });
    AskHost(kAskTencent);
    m_world.OnWindowThread([&] { m_world.host.nextSnapshotCookie = 77; });
    // The 1 skips the call of the first request, so this returns only when the second has reached
    // the host.
    AskHost(kAskBoth, 1);
    // A single answer arrives for both. The first request takes it, with its one stock, and the
    // second, which asked for two, is failed with 400 so that it does not get data meant for
    // another request.
    Answer(77, {BaselineRecord()});
    const Json::Value first = Parsed(m_client.ReadMessage());
    EXPECT_EQ(first["ErrCode"], "0");
    EXPECT_EQ(first["RetData"]["SnapshotArr"].size(), 1u);
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1015, "400", "请求失败！", kNoItems));
}

TEST_F(Snapshot, ClosedConnectionsRequestIsForgotten) {
    testsupport::TcpClient other(m_world.Port());
    const int cookie = AskHost(kAskTencent);
    // Sent only after AskHost has seen the first call, so the call at index 1 belongs to this
    // connection.
    ASSERT_TRUE(other.Send(kAskTencent + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.snapshotCalls.size() == 2; }));
    m_client.Close();
    // Waits until the host has been told of the closed socket; answering earlier could still find
    // the request in place.
    ASSERT_TRUE(m_world.WaitUntil([&] { return !m_world.host.closedSockets.empty(); }));
    Answer(cookie, {BaselineRecord()});
    int otherCookie = 0;
    m_world.OnWindowThread([&] { otherCookie = m_world.host.snapshotCalls[1].cookie; });
    // The other connection is still answered under its own cookie, so closing the first removed
    // only that connection's request.
    Answer(otherCookie, {});
    EXPECT_EQ(other.ReadMessage(), QuoteReply(1015, "0", "", kNoItems));
}

}  // namespace
}  // namespace quotetest
