/*
 * Checks protocol 1023, which asks for the basic data of several stocks in one request and gets
 * one combined reply. The fixture subscribes two named stocks and 51 numbered ones and makes them
 * readable. Requests are first checked for form, count, known stocks and subscription. A request
 * that passes is answered only when its whole list can be read, so later tests remove one stock's
 * data and follow the request through sweeps to an answer or a timeout.
 */
#include <gtest/gtest.h>

#include <string>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

constexpr INT64 kTencent = 1001;
constexpr INT64 kApple = 2002;
constexpr INT64 kFirstOfMany = 5000;
// One more than the 50 stocks a request may name, so the list can be tested on both sides of the
// limit.
constexpr int kManyStocks = 51;

const std::string kTencentItem = R"({"Market":"1","StockCode":"00700"})";
const std::string kAppleItem = R"({"Market":"2","StockCode":"AAPL"})";
const std::string kUnknownItem = R"({"Market":"1","StockCode":"99999"})";

// Unlike kUnknownItem, this stock is known to the host but not subscribed in SetUp, so it yields
// 407 where the unknown one yields 402.
const std::string kUnsubscribedItem = R"({"Market":"3","StockCode":"600519"})";

// Items S0, S1, ... of market 1.
std::string ManyItems(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each item but the first, and a count of 0 gives an empty string.
        if (i > 0) items += ',';
        items += R"({"Market":"1","StockCode":"S)";
        items += std::to_string(i);
        items += "\"}";
    }
    return items;
}

// Empty items produce an empty ReqArr, which is the NoStock case.
std::string AskFor(const std::string& items) {
    return QuoteRequest(1023, R"("ReqArr":[)" + items + "]");
}

std::string DataReply(const std::string& items) {
    return QuoteReply(1023, "0", "", R"({"SubSnapshotArr":[)" + items + "]}");
}

class BatchBasic : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            FakeQuoteHost& host = m_world.host;
            host.priceSpread = 200;
            for (const INT64 id : {kTencent, kApple}) {
                host.subscribed.insert({id, 1});
                host.batchBasics[id] = kBatchBasicRecord;
            }
            // Ids 5000 to 5050 get the codes S0 to S50. All are subscribed and readable, so the
            // refusal of 51 stocks can only come from their number.
            for (int i = 0; i < kManyStocks; ++i) {
                host.stocks.push_back({kFirstOfMany + i, 1, L"S" + std::to_wstring(i)});
                host.subscribed.insert({kFirstOfMany + i, 1});
                host.batchBasics[kFirstOfMany + i] = kBatchBasicRecord;
            }
        });
        ASSERT_TRUE(m_client.Connected());
    }

    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

// The request names id 2002 before 1001, so a reply sorted by id or by market would fail.
TEST_F(BatchBasic, ReadableStocksAreAnsweredInRequestOrder) {
    EXPECT_EQ(Ask(m_client, AskFor(kAppleItem + "," + kTencentItem)),
              DataReply(BatchBasicItem("2", "AAPL") + "," + BatchBasicItem("1", "00700")));
}

TEST_F(BatchBasic, SuspensionIsOneOnlyForTradingStateOne) {
    for (const auto& [state, suspension] : {std::pair{0, "0"}, {1, "1"}, {2, "0"}, {-1, "0"}}) {
        // Only the state changes between rounds on the same connection, so each reply must reflect
        // a new read of the record.
        m_world.OnWindowThread([&] { m_world.host.batchBasics[kTencent].TradeState = state; });
        EXPECT_EQ(Ask(m_client, AskFor(kTencentItem)), DataReply(BatchBasicItem("1", "00700", suspension)))
            << state;
    }
}

TEST_F(BatchBasic, PriceStepIsTheOneAtTheCurrentPrice) {
    ASSERT_NE(Ask(m_client, AskFor(kTencentItem)), std::nullopt);
    // spreadPrices lists the prices for which the host was asked a step. One stock must cause
    // exactly one lookup, at 352000.
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.spreadPrices, std::vector<int>{352000}); });
}

TEST_F(BatchBasic, FiftyStocksAreServed) {
    const auto reply = Ask(m_client, AskFor(ManyItems(50)));
    // Must be fatal, since the next lines dereference the reply.
    ASSERT_NE(reply, std::nullopt);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // S49 is the last of 50 codes counted from zero.
    EXPECT_EQ(reply->rfind(R"({"ErrCode":"0")", 0), 0u);
    EXPECT_NE(reply->find(R"("StockCode":"S49")"), std::string::npos);
}

// Stocks are judged in request order and the first bad one sets the code: unsubscribed before
// unknown gives 407, the reverse gives 402. A first item with a numeric Market leaves no usable
// list, so the reply is 404 although a valid item follows.
const AnswerCase kErrorCases[] = {
    {"NoStock", AskFor(""), QuoteReply(1023, "404", "参数错误！")},
    {"MissingStockList", QuoteRequest(1023, ""), QuoteReply(1023, "404", "参数错误！")},
    {"StockListOfTheWrongType", QuoteRequest(1023, R"("ReqArr":{"Market":"1"})"),
     QuoteReply(1023, "404", "参数错误！")},
    {"FiftyOneStocks", AskFor(ManyItems(51)), QuoteReply(1023, "404", "参数错误！")},
    {"BadFirstStockEndsTheList", AskFor(R"({"Market":1,"StockCode":"00700"},)" + kTencentItem),
     QuoteReply(1023, "404", "参数错误！")},
    {"UnknownStock", AskFor(kTencentItem + "," + kUnknownItem), QuoteReply(1023, "402", "找不到股票！")},
    {"NegativeMarketIsUnknown", AskFor(R"({"Market":"-1","StockCode":"00700"})"),
     QuoteReply(1023, "402", "找不到股票！")},
    {"UnsubscribedStock", AskFor(kTencentItem + "," + kUnsubscribedItem),
     QuoteReply(1023, "407", "股票未订阅！")},
    {"FirstBadStockDecides", AskFor(kUnsubscribedItem + "," + kUnknownItem),
     QuoteReply(1023, "407", "股票未订阅！")},
    {"UnknownBeforeUnsubscribed", AskFor(kUnknownItem + "," + kUnsubscribedItem),
     QuoteReply(1023, "402", "找不到股票！")},
    {"MissingVersion", R"({"Protocol":"1023","ReqParam":{"ReqArr":[]}})", ""},
};

class BatchBasicErrors : public BatchBasic, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BatchBasicErrors, AnsweredWithoutReadingPrices) {
    ExpectAnswer(m_client, GetParam());
    // Holds even where a valid, readable stock comes first: the whole list is checked before any
    // price is read.
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("GetBatchBasic"), 0); });
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchBasicErrors, testing::ValuesIn(kErrorCases), CaseName);

TEST_F(BatchBasic, UnreadableStockKeepsTheRequestWaitingUntilASweepCanReadIt) {
    // The other stock stays readable, which shows that no partial reply is sent.
    m_world.OnWindowThread([&] { m_world.host.batchBasics.erase(kApple); });
    ASSERT_TRUE(m_client.Send(AskFor(kTencentItem + "," + kAppleItem) + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "a sweep answered it while a stock was unreadable";
    // No update is reported here, so the answer depends on a later sweep reading the host again.
    m_world.OnWindowThread([&] { m_world.host.batchBasics[kApple] = kBatchBasicRecord; });
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)),
              DataReply(BatchBasicItem("1", "00700") + "," + BatchBasicItem("2", "AAPL")));
}

TEST_F(BatchBasic, NeverReadableStockTimesOutAfterTenSeconds) {
    // Only this test stops the clock, and it does so before sending, so the request's age is
    // exactly what AdvanceClock adds.
    m_world.FreezeClock();
    m_world.OnWindowThread([&] { m_world.host.batchBasics.erase(kApple); });
    ASSERT_TRUE(m_client.Send(AskFor(kAppleItem) + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // At exactly ten seconds the request still waits; the extra millisecond below ends it with
    // 502.
    m_world.AdvanceClock(kRequestLifeMs);
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "a sweep answered it after exactly ten seconds";
    m_world.AdvanceClock(1);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)), QuoteReply(1023, "502", "请求超时！"));
}

TEST_F(BatchBasic, EachRequestIsAnsweredOnItsOwn) {
    m_world.OnWindowThread([&] { m_world.host.batchBasics.erase(kApple); });
    ASSERT_TRUE(m_client.Send(AskFor(kAppleItem) + "\r\n" + AskFor(kTencentItem) + "\r\n"));
    // The second request is answered first, because the one ahead of it waits for unreadable data
    // and must not hold it up.
    EXPECT_EQ(m_client.ReadMessage(), DataReply(BatchBasicItem("1", "00700")));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

}  // namespace
}  // namespace quotetest
