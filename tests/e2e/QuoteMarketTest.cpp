// Snapshots, batch basic prices, plate sets and plates, broker queues, the global state and the user switch
// over TCP through the simulated host: every reply is built here from what the market model holds at that
// moment and compared byte for byte (the market's clock is stepped by hand on the plug-in's window thread).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuoteTestKit.h"
#include "common/TimeText.h"
#include "common/Utf8.h"

namespace {

using namespace e2e;

// Builds one element of a request's stock list. The 1015 and the 1023 request share it, so both
// send a stock in the same form, market first.
std::string StockElement(const std::string& code, int market) {
    return Obj({{"Market", N(market)}, {"StockCode", Q(code)}});
}

// Joins elements that are already JSON text and puts them under key, giving a bare member without
// outer braces, which is the form QuoteRequest gets from the error tables too. The comma goes
// before each element but the first: key "K" with A and B gives "K":[A,B], and no elements give
// "K":[]. Nothing is escaped here.
std::string StockList(const std::string& key, const std::vector<std::string>& elements) {
    std::string text = "\"" + key + "\":[";
    for (std::size_t i = 0; i < elements.size(); ++i) text += (i == 0 ? "" : ",") + elements[i];
    return text + "]";
}

// Names a stock as a client does, by UTF-8 code and market number. IdOf turns it into the host's
// id when a test has to look into the market model.
struct StockRef {
    std::string code;
    int market;
};

class QuoteMarket : public Connected {
protected:
    // Dereferences the lookup unchecked, so the code must be a plate that the simulated market has
    // in that market. The result refers to the host's own object and must not outlive the host.
    const hostsim::SimPlate& Plate(const std::wstring& code, int market = 1) {
        return *Host().Market().Plates().FindByCode(market, code);
    }
    // Read from the running host's options rather than written as a constant, so a fixture that
    // changes the delay in Options() still steps the clock by the right amount.
    std::int64_t AnswerMs() { return Host().Market().Options().answerMs; }
    // Waits until the plug-in has made count calls of the operation (it runs on the window thread).
    void AwaitCalls(const std::string& operation, std::size_t count) {
        // The count is the total since the host started, not the number of calls after this line.
        // A failed ASSERT leaves just this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(Host().Recorder().WaitForCount(operation, count, std::chrono::seconds(5))) << operation;
    }
    // Waits for the subscription's own reply, so the stock is subscribed once this returns. Kind 1
    // is what batch basic prices need; kind 2 is the gears subscription, which does not serve
    // them.
    void Subscribe(const StockRef& stock, int kind) {
        ASSERT_EQ(Ask(Sub(1005, kind, stock.code, stock.market)),
                  SubReply(1005, kind, stock.code, stock.market));
    }
    // Looks the id up on the plug-in's window thread, where the plug-in itself uses the host's
    // data. The lambda writes to a local by reference, so this relies on RunOnWindowThread
    // returning after the lambda has run.
    INT64 IdOf(const StockRef& stock) {
        INT64 id = 0;
        m_plugin->RunOnWindowThread([&] {
            id = Host().QuoteData().GetStockIDByCode(Utf8ToWide(stock.code.c_str()).c_str(), stock.market);
        });
        return id;
    }
};

// ---- 1015 snapshots --------------------------------------------------------------------------------------

std::string SnapshotRequest(const std::vector<StockRef>& stocks) {
    // Keeps the order and the duplicates of the input, because the expected answer is built from
    // the same vector, item by item.
    std::vector<std::string> elements;
    for (const StockRef& stock : stocks) elements.push_back(StockElement(stock.code, stock.market));
    return QuoteRequest(1015, StockList("StockArr", elements));
}

// Builds the expected 1015 replies from the market as it stands when Answer is called. Call Answer
// at the clock position at which the host answered: after the Step that releases the answer and
// before a further one.
class Snapshots : public QuoteMarket {
protected:
    // The item the plug-in makes of the market's record of stock, as the stock-id cache names it.
    std::string Item(const StockRef& stock) {
        // A stock without a snapshot still yields a record, with known false. Its item is sent all
        // the same, with RetErrCode 3 and an empty UpdateTimeStr.
        const hostsim::SnapshotRecord r = Host().Market().SnapshotOf(IdOf(stock));
        // Null when the record's ownerId belongs to no stock. The owner's code is then empty and
        // its market 0.
        const hostsim::SimStock* owner = Host().Universe().FindById(r.ownerId);
        // Times are written for the market of the stock, so one time value can read differently
        // for a US and a Shanghai stock.
        const auto when = [&](int time) { return Q(r.known ? MarketTime(time, stock.market) : ""); };
        // The two warrant dates depend on the warrant flag and not on known: an ordinary share has
        // an UpdateTimeStr but empty maturity and end-of-trade texts.
        const auto whenWarrant = [&](int time) { return Q(r.warrant ? MarketTime(time, stock.market) : ""); };
        // The reply is compared as text, so names, order and number format all count. The two
        // market values are price times shares for an equity and 0 for the rest, whatever their
        // price. PriceSpread is looked up at the open price here, while the batch item looks it up
        // at the current price.
        return Obj({
            {"StockID", N(r.stockId)},
            {"StockCode", Q(stock.code)},
            {"MarketType", N(stock.market)},
            {"StockType", N(r.stockType)},
            {"LastClose", N(r.lastClose)},
            {"NominalPrice", N(r.price)},
            {"OpenPrice", N(r.open)},
            {"UpdateTime", N(r.updateTime)},
            {"SuspendFlag", N(r.suspended ? 1 : 0)},
            {"ListingStatus", N(r.listingStatus)},
            {"ListingDate", N(r.listingTime)},
            {"Volume", N(r.volume)},
            {"Turnover", N(r.turnover)},
            {"HighestPrice", N(r.high)},
            {"LowestPrice", N(r.low)},
            {"TurnoverRate", N(r.turnoverRate)},
            {"RetErrCode", N(r.known ? 0 : 3)},
            {"TotalMarketVal", N(r.equity ? r.price * r.issuedShares : 0)},
            {"CircularMarketVal", N(r.equity ? r.price * r.outstandingShares : 0)},
            {"LotSize", N(r.lotSize)},
            {"UpdateTimeStr", when(r.updateTime)},
            {"PriceSpread", N(Spread(r.stockId, r.open))},
            {"Wrt_Valid", N(r.warrant ? 1 : 0)},
            {"Wrt_Type", N(r.warrantType)},
            {"Wrt_ConversionRatio", N(r.conversionRatio)},
            {"Wrt_StrikePrice", N(r.strikePrice)},
            {"Wrt_MaturityDateStr", whenWarrant(r.maturityTime)},
            {"Wrt_EndTradeDateStr", whenWarrant(r.lastTradeTime)},
            {"Wrt_OwnerStockCode", Q(owner == nullptr ? "" : WideToUtf8(owner->code.c_str()))},
            {"Wrt_OwnerMarketType", N(owner == nullptr ? 0 : owner->market)},
            {"Wrt_RecoveryPrice", N(r.recoveryPrice)},
            {"Wrt_StreetVol", N(r.streetVolume)},
            {"Wrt_IssueVol", N(r.issueVolume)},
            {"Wrt_StreetRatio", N(r.streetRatio)},
            {"Wrt_Delta", N(r.delta)},
            {"Wrt_ImpliedVolatility", N(r.impliedVolatility)},
            {"Wrt_Premium", N(r.premium)},
            {"Eqt_Valid", N(r.equity ? 1 : 0)},
            {"Eqt_IssuedShares", N(r.issuedShares)},
            {"Eqt_NetAssetValue", N(r.netAssetValue)},
            {"Eqt_NetProfit", N(r.netProfit)},
            {"Eqt_EarningPerShare", N(r.earningsPerShare)},
            {"Eqt_OutStandingShares", N(r.outstandingShares)},
            {"Eqt_NetAssetPerShare", N(r.netAssetPerShare)},
            {"Eqt_EYRatio", N(r.earningsYieldRatio)},
            {"Eqt_PERatio", N(r.peRatio)},
            {"Eqt_PBRatio", N(r.pbRatio)},
        });
    }
    // Makes one item per requested stock, so a stock asked twice appears twice.
    std::string Answer(const std::vector<StockRef>& stocks) {
        std::vector<std::string> items;
        for (const StockRef& stock : stocks) items.push_back(Item(stock));
        return QuoteReply(1015, "0", "", Obj({{"SnapshotArr", Arr(items)}}));
    }
};

// An equity, a warrant (with its underlying), a fund, a suspended stock, a US and a Shanghai stock, a plate
// (which the host has no snapshot of) and a stock asked twice, in the order asked.
TEST_F(Snapshots, EveryKindOfStockIsAnsweredAsTheMarketHoldsItAfterTheAnswerDelay) {
    // Eight entries, 00700 being both first and last. The host must be asked for 8 stocks, which
    // shows that duplicates are not merged on the way.
    const std::vector<StockRef> stocks = {{"00700", 1}, {"13999", 1},  {"02800", 1},  {"00066", 1},
                                          {"QLTX", 2},  {"600519", 3}, {"BK1001", 1}, {"00700", 1}};
    ASSERT_TRUE(m_client->Send(SnapshotRequest(stocks) + "\r\n"));
    // The request has to be with the host before the clock moves. If Step ran first, the answer
    // delay would start after it and the read below would find no reply.
    AwaitCalls("IHostQuoteRequest::RequestSnapshot", 1);
    EXPECT_EQ(Host().Recorder().CallsOf("IHostQuoteRequest::RequestSnapshot")[0].numbers,
              std::vector<long long>{static_cast<long long>(stocks.size())});
    // The clock stands still until Step, so a reply arriving by now could not come from the host's
    // answer.
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client)) << "answered before the host";
    Step(AnswerMs());
    // The order in which the two arguments are evaluated does not matter, since the market changes
    // through Step alone.
    EXPECT_EQ(m_client->ReadMessage(), Answer(stocks));
    // Checks the choice of stocks rather than the plug-in. If 13999 were no warrant or 00066 not
    // suspended, the comparison above could still match while covering none of those fields.
    const hostsim::SnapshotRecord warrant = Host().Market().SnapshotOf(Id(L"13999"));
    EXPECT_TRUE(warrant.warrant && warrant.maturityTime != 0 && warrant.ownerId == Id(L"00700"));
    EXPECT_TRUE(Host().Market().SnapshotOf(Id(L"00700")).equity);
    EXPECT_TRUE(Host().Market().SnapshotOf(Id(L"00066")).suspended);
    EXPECT_FALSE(Host().Market().SnapshotOf(Id(L"00700")).suspended);
}

// Stretches the answer delay over several market ticks, so that the record at the time of asking
// and the one at the time of answering differ. Everything else is as in the manual market.
class SlowSnapshots : public Snapshots {
protected:
    static constexpr std::int64_t kAnswerMs = 3500;  // after three ticks, before the fourth
    hostsim::SimHostOptions Options() const override {
        hostsim::SimHostOptions options = ManualMarket();
        options.answerMs = kAnswerMs;
        return options;
    }
};

TEST_F(SlowSnapshots, AnAnswerHoldsTheMarketAsItIsWhenTheHostAnswersNotWhenAsked) {
    const INT64 id = Id(L"00700");
    // A copy taken before the request is sent, kept to show later that the market has moved on.
    const hostsim::SnapshotRecord asked = Host().Market().SnapshotOf(id);
    ASSERT_TRUE(m_client->Send(SnapshotRequest({{"00700", 1}}) + "\r\n"));
    AwaitCalls("IHostQuoteRequest::RequestSnapshot", 1);
    Step(kAnswerMs);
    // Without a changed update time both records could be equal, and the comparison that follows
    // would not tell which of them was sent. Hence ASSERT and not EXPECT.
    ASSERT_NE(Host().Market().SnapshotOf(id).updateTime, asked.updateTime);
    EXPECT_EQ(m_client->ReadMessage(), Answer({{"00700", 1}}));
}

// A refused snapshot request still carries a body, with null in place of the list. This constant
// has to stay above the table that uses it, because objects at namespace scope in one source file
// are initialised in the order of their definitions.
const std::string kNoSnapshot = Obj({{"SnapshotArr", "null"}});

// One malformed or unanswerable request. name becomes part of the test's name, so it must be
// unique in its table and made of letters, digits or underscores. reqParam is the inside of the
// request's ReqParam, without the braces.
struct SnapshotErrorCase {
    const char* name;
    std::string reqParam;
    std::string reply;
};

// Two groups of outcomes. A list that is missing, empty or of the wrong type, or an element with a
// numeric market or no code, gets 404. A well-formed element that leads to no stock gets 402,
// including a negative or huge market and an empty code. One unknown stock fails the whole
// request: 00700 ahead of 99999 is not answered in part.
const SnapshotErrorCase kSnapshotErrors[] = {
    {"EmptyStockList", R"("StockArr":[])", QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"NoStockList", R"("Other":"1")", QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"StockListAsText", R"("StockArr":"00700")", QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"StockListAsObject", R"("StockArr":{"Market":"1","StockCode":"00700"})",
     QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"MarketAsNumber", R"("StockArr":[{"Market":1,"StockCode":"00700"}])",
     QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"CodeMissing", R"("StockArr":[{"Market":"1"}])", QuoteReply(1015, "404", "参数错误！", kNoSnapshot)},
    {"UnknownStockAfterKnownOnes",
     R"("StockArr":[{"Market":"1","StockCode":"00700"},)"
     R"({"Market":"1","StockCode":"99999"}])",
     QuoteReply(1015, "402", "找不到股票！", kNoSnapshot)},
    {"NegativeMarket", R"("StockArr":[{"Market":"-1","StockCode":"00700"}])",
     QuoteReply(1015, "402", "找不到股票！", kNoSnapshot)},
    {"HugeMarket", R"("StockArr":[{"Market":"99999999999999","StockCode":"00700"}])",
     QuoteReply(1015, "402", "找不到股票！", kNoSnapshot)},
    {"HugeCode", R"("StockArr":[{"Market":"1","StockCode":")" + std::string(20000, '7') + R"("}])",
     QuoteReply(1015, "402", "找不到股票！", kNoSnapshot)},
    {"EmptyCode", R"("StockArr":[{"Market":"1","StockCode":""}])",
     QuoteReply(1015, "402", "找不到股票！", kNoSnapshot)},
};

class SnapshotErrors : public Snapshots, public testing::WithParamInterface<SnapshotErrorCase> {};

TEST_P(SnapshotErrors, AreAnsweredWithoutAskingTheHost) {
    EXPECT_EQ(Ask(QuoteRequest(1015, GetParam().reqParam)), GetParam().reply);
    // The reply came without a step of the clock, and no call was recorded, so the list is checked
    // in full before the host is involved.
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestSnapshot"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotErrors, testing::ValuesIn(kSnapshotErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 1023 batch basic prices -----------------------------------------------------------------------------

std::string BatchRequest(const std::vector<StockRef>& stocks) {
    // Same elements as in a snapshot request, but the list is called ReqArr.
    std::vector<std::string> elements;
    for (const StockRef& stock : stocks) elements.push_back(StockElement(stock.code, stock.market));
    return QuoteRequest(1023, StockList("ReqArr", elements));
}

// Builds the expected 1023 replies in the same way as Snapshots does for 1015, from the batch
// record and under its own field names.
class BatchBasics : public QuoteMarket {
protected:
    std::string Item(const StockRef& stock) {
        const INT64 id = IdOf(stock);
        // Dereferenced unchecked: unlike a snapshot, a batch record has no known flag here, so the
        // stock must be one the market has a record for.
        const hostsim::BatchBasicRecord b = *Host().Market().BatchBasicOf(id);
        // One text supplies two fields. Characters 0 to 9 are Date, the separator at index 10 is
        // dropped, and Time runs from index 11. A text shorter than 11 characters would make
        // substr(11) throw.
        const std::string time = MarketTime(b.quote.time, stock.market);
        return Obj({
            {"Market", N(stock.market)},
            {"StockCode", Q(stock.code)},
            {"High", N(b.quote.high)},
            {"Open", N(b.quote.open)},
            {"LastClose", N(b.quote.lastClose)},
            {"Low", N(b.quote.low)},
            {"CurPrice", N(b.quote.price)},
            {"Suspension", N(b.suspended ? 1 : 0)},
            {"TurnoverRate", N(b.turnoverRate)},
            {"Volume", N(b.quote.volume)},
            {"Turnover", N(b.quote.turnover)},
            {"Amplitude", N(b.amplitude)},
            {"Date", Q(time.substr(0, 10))},
            {"Time", Q(time.substr(11))},
            {"ListTime", Q(MarketTime(b.listingTime, stock.market).substr(0, 10))},
            {"PriceSpread", N(Spread(id, b.quote.price))},
        });
    }
    std::string Answer(const std::vector<StockRef>& stocks) {
        std::vector<std::string> items;
        for (const StockRef& stock : stocks) items.push_back(Item(stock));
        return QuoteReply(1023, "0", "", Obj({{"SubSnapshotArr", Arr(items)}}));
    }
};

TEST_F(BatchBasics, SubscribedStocksOfEveryMarketAreAnsweredAsTheMarketHoldsThem) {
    const std::vector<StockRef> stocks = {{"QLTX", 2},   {"00700", 1}, {"600519", 3},
                                          {"000001", 4}, {"13999", 1}, {"00066", 1}};
    // Each stock is subscribed first, because a single unsubscribed one turns the whole reply into
    // 407.
    for (const StockRef& stock : stocks) Subscribe(stock, 1);
    // No Step is needed between this request and its reply, so the answer describes the market at
    // the present clock position.
    EXPECT_EQ(Ask(BatchRequest(stocks)), Answer(stocks));
    // Moves the market by 20 s, so the second comparison would fail if the first answer's prices
    // were sent again.
    Step(20000);
    EXPECT_EQ(Ask(BatchRequest(stocks)), Answer(stocks)) << "after the market moved";
    EXPECT_TRUE(Host().Market().BatchBasicOf(Id(L"00066"))->suspended) << "answered with Suspension 1";
    EXPECT_FALSE(Host().Market().BatchBasicOf(Id(L"00700"))->suspended);
}

// The limit counts list entries, not different stocks: 00700 fifty times is answered with fifty
// items, and one more entry is refused with 404. Repeating a stock also means that one
// subscription is enough for the whole test.
TEST_F(BatchBasics, FiftyStocksAreAnsweredAndFiftyOneRefused) {
    Subscribe({"00700", 1}, 1);
    const std::vector<StockRef> fifty(50, StockRef{"00700", 1});
    EXPECT_EQ(Ask(BatchRequest(fifty)), Answer(fifty));
    std::vector<StockRef> fiftyOne = fifty;
    fiftyOne.push_back({"00700", 1});
    EXPECT_EQ(Ask(BatchRequest(fiftyOne)), QuoteReply(1023, "404", "参数错误！"));
}

// Same layout as SnapshotErrorCase, but an error reply of 1023 has no body. The rows also fix
// which error wins: 99999 (unknown) before 00005 (not subscribed for basic prices) gives 402, and
// the reverse order gives 407, so the first failing stock decides.
struct BatchErrorCase {
    const char* name;
    std::string reqParam;
    std::string reply;  // empty: none
};

// 00700 is subscribed for basic prices in these cases, 00005 only for gears.
const BatchErrorCase kBatchErrors[] = {
    {"NoStocks", R"("ReqArr":[])", QuoteReply(1023, "404", "参数错误！")},
    {"NoList", R"("Other":"1")", QuoteReply(1023, "404", "参数错误！")},
    {"ListAsText", R"("ReqArr":"00700")", QuoteReply(1023, "404", "参数错误！")},
    {"MarketAsNumber", R"("ReqArr":[{"Market":1,"StockCode":"00700"}])",
     QuoteReply(1023, "404", "参数错误！")},
    {"UnknownFirstDecides",
     R"("ReqArr":[{"Market":"1","StockCode":"99999"},{"Market":"1","StockCode":"00005"}])",
     QuoteReply(1023, "402", "找不到股票！")},
    {"UnsubscribedFirstDecides",
     R"("ReqArr":[{"Market":"1","StockCode":"00005"},{"Market":"1","StockCode":"99999"}])",
     QuoteReply(1023, "407", "股票未订阅！")},
    {"UnsubscribedAfterSubscribed",
     R"("ReqArr":[{"Market":"1","StockCode":"00700"},{"Market":"1","StockCode":"00005"}])",
     QuoteReply(1023, "407", "股票未订阅！")},
    {"APlateIsNoSubscribedStock", R"("ReqArr":[{"Market":"1","StockCode":"BK1001"}])",
     QuoteReply(1023, "407", "股票未订阅！")},
    {"NegativeMarket", R"("ReqArr":[{"Market":"-4","StockCode":"00700"}])",
     QuoteReply(1023, "402", "找不到股票！")},
    {"HugeCode", R"("ReqArr":[{"Market":"1","StockCode":")" + std::string(20000, 'A') + R"("}])",
     QuoteReply(1023, "402", "找不到股票！")},
};

class BatchErrors : public BatchBasics, public testing::WithParamInterface<BatchErrorCase> {};

TEST_P(BatchErrors, AreAnsweredAtOnceAndNothingWaits) {
    // Lets the row with 00700 in front get past its first stock, so that the 407 there has to come
    // from the second one.
    Subscribe({"00700", 1}, 1);
    // A subscription of another kind. It must not count for basic prices, so 00005 is still
    // answered with 407.
    Subscribe({"00005", 1}, 2);
    EXPECT_EQ(Ask(QuoteRequest(1023, GetParam().reqParam)), GetParam().reply);
    // Shows that a refused list does not reach the host's batch data, not even for the subscribed
    // stock in it.
    EXPECT_EQ(Calls("IHostQuoteData::GetBatchBasic"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchErrors, testing::ValuesIn(kBatchErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 1026 plate sets and 1027 plates ---------------------------------------------------------------------

std::string PlatesetRequest(int market, int plateClass) {
    // Both numbers travel as text. The arguments are market then class, but the class is written
    // first: PlatesetRequest(2, 1) gives "PlateClass":"1","Market":"2".
    return QuoteRequest(1026, R"("PlateClass":")" + std::to_string(plateClass) + R"(","Market":")" +
                                  std::to_string(market) + "\"");
}

// PlateRequest("BK1001") gives "Market":"1","StockCode":"BK1001". The code goes in unescaped, so
// it must not contain quotes or backslashes.
std::string PlateRequest(const std::string& code, int market = 1) {
    return QuoteRequest(1027, R"("Market":")" + std::to_string(market) + R"(","StockCode":")" + code + "\"");
}

// The plug-in's table of plate sets, by market and plate class.
INT64 PlatesetIdOf(int market, int plateClass) {
    // Columns are plate classes 0 to 3, and -1 stands where there is no set. The indexes are not
    // checked, so call this with classes 0 to 3; the requests that lie outside the table are in
    // kPlateErrors instead.
    const INT64 rows[3][4] = {{9700009, 9700000, -1, 9700001},
                              {9700309, 9700300, -1, 9700301},
                              {9700609, 9700600, 9700602, 9700601}};
    // Market 2 has its own row, 3 and 4 share one, and 1, 5 and 6 fall to row 0. So (4, 2) gives
    // 9700602, (5, 1) gives 9700000 and (1, 2) gives -1.
    const int row = market == 2 ? 1 : (market == 3 || market == 4) ? 2 : 0;
    return rows[row][plateClass];
}

// Builds the expected 1026 and 1027 replies from the market's plates and drives a request through
// the fetch it causes. Later fixtures derive from it to run the same requests against hosts with
// other options.
class Plates : public QuoteMarket {
protected:
    std::string PlatesetAnswer(int market, int plateClass, INT64 platesetId) {
        std::vector<std::string> items;
        // The set must exist in the market, since the result is dereferenced: do not pass the -1
        // of PlatesetIdOf. Plates are listed in the market's order.
        for (INT64 plateId : *Host().Market().Plates().PlatesOf(platesetId)) {
            const hostsim::SimPlate& plate = *Host().Market().Plates().FindById(plateId);
            items.push_back(Obj({{"Market", N(plate.market)},
                                 {"StockCode", Q(WideToUtf8(plate.code.c_str()))},
                                 {"StockID", N(plate.id)},
                                 {"StockName", Q(WideToUtf8(plate.name.c_str()))}}));
        }
        // The outer Market and PlateClass repeat the request, while each item has the market of
        // its plate. They need not agree, as markets 3 and 4 share their sets.
        return QuoteReply(
            1026, "0", "",
            Obj({{"Market", N(market)}, {"PlateClass", N(plateClass)}, {"PlatesetIDsArr", Arr(items)}}));
    }
    // Lists the members in the plate's order, each with its own market, since a plate can hold
    // stocks of two markets. A plate without members gives an empty list with code 0, not an
    // error.
    std::string PlateAnswer(const hostsim::SimPlate& plate) {
        std::vector<std::string> items;
        for (INT64 member : plate.members) {
            const hostsim::SimStock& stock = *Host().Universe().FindById(member);
            // Null for a member without an underlying stock; its owner fields are then an empty
            // code and market 0.
            const hostsim::SimStock* owner = Host().Universe().FindById(stock.ownerId);
            items.push_back(
                Obj({{"LotSize", N(stock.lotSize)},
                     {"Market", N(stock.market)},
                     {"OwnerMarketType", N(owner == nullptr ? 0 : owner->market)},
                     {"OwnerStockCode", Q(owner == nullptr ? "" : WideToUtf8(owner->code.c_str()))},
                     {"StockChildType", N(stock.childType)},
                     {"StockCode", Q(WideToUtf8(stock.code.c_str()))},
                     {"StockName", Q(WideToUtf8(stock.name.c_str()))},
                     {"StockType", N(stock.stockType)}}));
        }
        return QuoteReply(1027, "0", "",
                          Obj({{"Market", N(plate.market)},
                               {"PlateSubIDsArr", Arr(items)},
                               {"StockCode", Q(WideToUtf8(plate.code.c_str()))}}));
    }
    // Sends the request, waits for the fetch it makes and answers it.
    std::optional<std::string> AskFetching(const std::string& line, const std::string& fetch) {
        // Taken before sending, so fetches from earlier requests do not satisfy the wait. If three
        // were recorded before, the wait is for the fourth.
        const std::size_t before = Calls(fetch);
        if (!m_client->Send(line + "\r\n")) return std::nullopt;
        // Returning nullopt on a timeout makes the caller's comparison fail, instead of stepping
        // the clock for a fetch that did not come.
        if (!Host().Recorder().WaitForCount(fetch, before + 1, std::chrono::seconds(5))) return std::nullopt;
        Step(AnswerMs());
        return m_client->ReadMessage();
    }
};

// Every market and class of the table: the set the host is asked for; a set fetched once is answered at
// once afterwards, without a fetch; the host has no set -1, so its fetch fails every time.
TEST_F(Plates, EveryMarketAndClassAsksForItsSetAndGetsTheMarketsPlates) {
    const std::string fetch = "IHostQuoteRequest::RequestPlatesetIDs";
    // Holds set ids and not pairs of market and class, because markets share sets. Of the 24
    // requests, 4 ask for set -1, 10 fetch a new set and 10 are answered from an earlier fetch:
    // four for market 4, three each for markets 5 and 6.
    std::set<INT64> fetched;
    for (int market = 1; market <= 6; ++market) {
        for (int plateClass = 0; plateClass <= 3; ++plateClass) {
            SCOPED_TRACE("market " + std::to_string(market) + " class " + std::to_string(plateClass));
            const INT64 setId = PlatesetIdOf(market, plateClass);
            const std::string line = PlatesetRequest(market, plateClass);
            if (setId == -1) {
                // This text ends without the exclamation mark that RefusingHost expects for a
                // fetch refused at once, so the two failures can be told apart.
                EXPECT_EQ(AskFetching(line, fetch), QuoteReply(1026, "400", "拉取数据失败"));
                EXPECT_EQ(Host().Recorder().CallsOf(fetch).back().numbers, std::vector<long long>{-1});
            } else if (fetched.insert(setId).second) {
                EXPECT_EQ(AskFetching(line, fetch), PlatesetAnswer(market, plateClass, setId));
                EXPECT_EQ(Host().Recorder().CallsOf(fetch).back().numbers, std::vector<long long>{setId});
            } else {
                // Ask does not step the clock, so a reply here cannot have waited for a host
                // answer. The unchanged count confirms that no fetch was started.
                const std::size_t before = Calls(fetch);
                EXPECT_EQ(Ask(line), PlatesetAnswer(market, plateClass, setId));
                EXPECT_EQ(Calls(fetch), before);
            }
        }
    }
}

TEST_F(Plates, TwoWaitingRequestsOfOneSetAreBothAnsweredByTheFirstFetch) {
    // A second connection, to show that one fetch result reaches waiting clients on different
    // connections.
    TcpClient other(m_plugin->Port());
    ASSERT_TRUE(m_client->Send(PlatesetRequest(2, 1) + "\r\n"));
    AwaitCalls("IHostQuoteRequest::RequestPlatesetIDs", 1);
    ASSERT_TRUE(other.Send(PlatesetRequest(2, 1) + "\r\n"));
    // The set is not held yet, so the second request makes a fetch of its own. Waiting for it
    // ensures that both requests are pending before the clock moves.
    AwaitCalls("IHostQuoteRequest::RequestPlatesetIDs", 2);
    // Both fetches were made at the same clock position, so this one step makes both of them due.
    Step(AnswerMs());
    EXPECT_EQ(m_client->ReadMessage(), PlatesetAnswer(2, 1, 9700300));
    EXPECT_EQ(other.ReadMessage(), PlatesetAnswer(2, 1, 9700300));
    // The second result has arrived as well by now, and the check below makes sure that it does
    // not send the first client another reply.
    EXPECT_EQ(Calls("IQuoteInfoCallback::OnPlatesetIDsResult"), 2u);
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
}

// The code is wide because Plate() looks it up that way. Each row must exist in the simulated
// market, as that lookup is dereferenced unchecked.
struct PlateCase {
    const char* name;
    std::wstring code;
    int market;
};

// An industry plate, a plate of a warrant (with its underlying), a plate with members of two markets, and
// a plate without members (ErrCode 0 and no items).
const PlateCase kPlateCases[] = {
    {"IndustryPlate", L"BK1001", 1}, {"WarrantPlate", L"BK1103", 1}, {"TwoMarketPlate", L"BK0475", 3},
    {"USPlate", L"BK2101", 2},       {"EmptyPlate", L"BK1104", 1},
};

class PlateMembers : public Plates, public testing::WithParamInterface<PlateCase> {};

TEST_P(PlateMembers, AreFetchedOnceAndListedAsTheMarketHasThem) {
    const hostsim::SimPlate& plate = Plate(GetParam().code, GetParam().market);
    const std::string line = PlateRequest(WideToUtf8(plate.code.c_str()), plate.market);
    EXPECT_EQ(AskFetching(line, "IHostQuoteRequest::RequestPlateSubIDs"), PlateAnswer(plate));
    EXPECT_EQ(Host().Recorder().CallsOf("IHostQuoteRequest::RequestPlateSubIDs")[0].numbers,
              std::vector<long long>{plate.id});
    // The members are held after the first fetch: the same request is answered without a step of
    // the clock, and the count stays at 1.
    EXPECT_EQ(Ask(line), PlateAnswer(plate));
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestPlateSubIDs"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlateMembers, testing::ValuesIn(kPlateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 00700 is a known code, so it passes the check that answers an unknown one with 402, and the
// failure comes from the host's answer to the fetch.
TEST_F(Plates, AStockThatIsNoPlateIsFetchedAndFails) {
    EXPECT_EQ(AskFetching(PlateRequest("00700"), "IHostQuoteRequest::RequestPlateSubIDs"),
              QuoteReply(1027, "400", "拉取数据失败"));
}

// Holds the whole request line rather than just its parameters, so that rows can also leave out
// the Version member.
struct PlateErrorCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: none
};

// Both replies have no body. They are defined ahead of the table below because its rows copy them
// during initialisation.
const std::string kNoSet = QuoteReply(1026, "402", "找不到对应的板块集合！");
const std::string kNoPlate = QuoteReply(1027, "402", "找不到板块！");

// Unlike 1015 and 1023, these requests answer a missing value or one of the wrong type with 402,
// as if nothing had been found. Markets end at 6 and classes at 3, so 7 and 4 are the first values
// past the table, and 99999999999 does not fit in 32 bits. A request without Version gets no reply
// at all.
const PlateErrorCase kPlateErrors[] = {
    {"MarketZero", PlatesetRequest(0, 1), kNoSet},
    {"MarketSeven", PlatesetRequest(7, 1), kNoSet},
    {"NegativeMarket", PlatesetRequest(-1, 1), kNoSet},
    {"ClassFour", PlatesetRequest(1, 4), kNoSet},
    {"NegativeClass", PlatesetRequest(1, -1), kNoSet},
    {"HugeClass", QuoteRequest(1026, R"("PlateClass":"99999999999","Market":"1")"), kNoSet},
    {"ClassMissing", QuoteRequest(1026, R"("Market":"1")"), kNoSet},
    {"ClassAsNumber", QuoteRequest(1026, R"("PlateClass":1,"Market":"1")"), kNoSet},
    {"MarketAsNumber", QuoteRequest(1026, R"("PlateClass":"1","Market":1)"), kNoSet},
    {"SetWithoutVersion", R"({"Protocol":"1026","ReqParam":{"PlateClass":"1","Market":"1"}})", ""},
    {"UnknownPlate", PlateRequest("BK9999"), kNoPlate},
    {"PlateInAnotherMarket", PlateRequest("BK1001", 2), kNoPlate},
    {"EmptyPlateCode", PlateRequest(""), kNoPlate},
    {"HugePlateCode", PlateRequest(std::string(20000, 'B')), kNoPlate},
    {"PlateCodeMissing", QuoteRequest(1027, R"("Market":"1")"), kNoPlate},
    {"PlateCodeAsNumber", QuoteRequest(1027, R"("Market":"1","StockCode":1001)"), kNoPlate},
    {"PlateWithoutVersion", R"({"Protocol":"1027","ReqParam":{"Market":"1","StockCode":"BK1001"}})", ""},
};

class PlateErrors : public Plates, public testing::WithParamInterface<PlateErrorCase> {};

TEST_P(PlateErrors, AreAnsweredWithoutAFetch) {
    ASSERT_TRUE(m_client->Send(GetParam().request + "\r\n"));
    // With no reply expected, a read would wait until it timed out, so the absence is checked with
    // markers instead.
    if (GetParam().reply.empty()) {
        EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
    } else {
        EXPECT_EQ(m_client->ReadMessage(), GetParam().reply);
    }
    // Counts cannot be negative, so a sum of 0 means that neither kind of fetch was made.
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestPlatesetIDs") + Calls("IHostQuoteRequest::RequestPlateSubIDs"),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlateErrors, testing::ValuesIn(kPlateErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a host that refuses, one that gives no cookie, one that never answers --------------------------------

class RefusingHost : public Plates {
protected:
    hostsim::SimHostOptions Options() const override {
        hostsim::SimHostOptions options = ManualMarket();
        // Refuses the quote group alone; the other options stay those of the manual market.
        options.refused = {hostsim::AnswerGroup::Quote};
        return options;
    }
};

TEST_F(RefusingHost, SnapshotsAndFetchesAreRefusedAtOnce) {
    // A refused snapshot has a code of its own, 504, and keeps its null list. The two plate
    // requests get 400. None of the three needs a step of the clock.
    EXPECT_EQ(Ask(SnapshotRequest({{"00700", 1}})), QuoteReply(1015, "504", "当前请求不允许", kNoSnapshot));
    EXPECT_EQ(Ask(PlatesetRequest(1, 1)), QuoteReply(1026, "400", "拉取数据失败！"));
    EXPECT_EQ(Ask(PlateRequest("BK1001")), QuoteReply(1027, "400", "拉取数据失败！"));
    // A minute is far beyond the answer delay. If a refused request had been left waiting, a
    // second reply could show up now.
    Step(60000);
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
}

// The host takes requests but hands out no cookie. Snapshots and plate fetches react differently
// to that, as the two tests show.
class CookielessHost : public Plates {
protected:
    hostsim::SimHostOptions Options() const override {
        hostsim::SimHostOptions options = ManualMarket();
        options.cookielessRequests = true;
        return options;
    }
};

// The host accepts without a cookie: a snapshot could never be matched to its answer.
TEST_F(CookielessHost, ASnapshotIsAnUnknownErrorAndItsLaterAnswerChangesNothing) {
    EXPECT_EQ(Ask(SnapshotRequest({{"00700", 1}})), QuoteReply(1015, "400", "请求遇到未知错误", kNoSnapshot));
    Step(AnswerMs());
    // Waits until the host's answer has been delivered to the plug-in. Without this the check
    // below could pass simply because the answer was still on its way.
    AwaitCalls("IQuoteInfoCallback::OnSnapshotResult", 1);
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
}

// A plate fetch without a cookie still waits, and the host's success answers it (an outcome is not matched
// by cookie then).
TEST_F(CookielessHost, APlateFetchIsAnsweredByTheHostsSuccess) {
    ASSERT_TRUE(m_client->Send(PlatesetRequest(1, 3) + "\r\n"));
    AwaitCalls("IHostQuoteRequest::RequestPlatesetIDs", 1);
    Step(AnswerMs());
    // Market 1 with class 3 is set 9700001 in PlatesetIdOf.
    EXPECT_EQ(m_client->ReadMessage(), PlatesetAnswer(1, 3, 9700001));
}

// Real time: each waits its 10 s, so they share one host that never answers.
TEST(QuoteMarketSilentHost, SnapshotBatchBasicAndPlateRequestsTimeOutWith502AndTheSnapshotIsCancelled) {
    const auto started = Started(SilentQuoteHost());
    ASSERT_NE(started, nullptr);
    e2e::PluginHarness& plugin = *started;
    TcpClient client(plugin.Port());
    // The batch request needs this subscription: without it the reply would be 407 at once and no
    // timeout would be seen.
    ASSERT_TRUE(client.Send(Sub(1005, 1) + "\r\n"));
    ASSERT_EQ(client.ReadMessage(), SubReply(1005, 1));
    const auto asked = std::chrono::steady_clock::now();
    // All four go out in one send, so their waits overlap and the test lasts about 10 s instead of
    // 40.
    ASSERT_TRUE(client.Send(SnapshotRequest({{"00700", 1}}) + "\r\n" + BatchRequest({{"00700", 1}}) + "\r\n" +
                            PlatesetRequest(1, 1) + "\r\n" + PlateRequest("BK1001") + "\r\n"));
    // The four time out close together and their order is not part of the test, hence a multiset.
    // A missing reply goes in as "none" and shows up as a difference.
    std::multiset<std::string> replies;
    for (int i = 0; i < 4; ++i) replies.insert(client.ReadMessage(std::chrono::seconds(15)).value_or("none"));
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(replies,
              (std::multiset<std::string>{
                  QuoteReply(1015, "502", "请求超时！", kNoSnapshot), QuoteReply(1023, "502", "请求超时！"),
                  QuoteReply(1026, "502", "请求超时！"), QuoteReply(1027, "502", "请求超时！")}));
    // The lower bound shows that no request gave up early. The upper one leaves 2.5 s for
    // scheduling and would be missed if the waits ran one after another.
    EXPECT_GE(waited, std::chrono::milliseconds(10000));
    EXPECT_LE(waited, std::chrono::milliseconds(12500));
    // Just one of the four requests is cancelled at the host, the snapshot, and its cancel has to
    // carry a number other than 0.
    const auto cancels = plugin.Host().Recorder().CallsOf("IHostQuoteRequest::CancelSnapshot");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_NE(cancels[0].numbers.at(0), 0);
}

// ---- 1037 user switch ------------------------------------------------------------------------------------

const std::string kDigest = "a3f1c0ffee9d2b7e4c5a6b7c8d9e0f12";

// Everything the process writes to its standard output and error while it lives.
class OutputCapture {
public:
    OutputCapture()
        : m_path(std::filesystem::temp_directory_path() / ("quote_market_out_" + std::to_string(getpid()))) {
        // Flushes all stdio output streams first, so text buffered before the capture goes to the
        // real output and not into the file.
        std::fflush(nullptr);
        m_file = open(m_path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        // Copies of the original descriptors, needed to undo the redirection. Redirecting 1 and 2
        // themselves also catches output that does not pass through this program's stdio buffers.
        m_savedOut = dup(1);
        m_savedErr = dup(2);
        dup2(m_file, 1);
        dup2(m_file, 2);
    }
    // Covers a test that leaves early through an ASSERT: its output would otherwise stay
    // redirected for the tests that follow.
    ~OutputCapture() { Restore(); }
    // Ends the capture and returns its text. m_file doubles as the flag: after the first call it
    // is -1, so a later call, such as the destructor's, touches no descriptor and returns the
    // stored text.
    std::string Restore() {
        if (m_file >= 0) {
            // Must come before the descriptors are switched back; text still buffered would
            // otherwise go to the real output and be absent from the result.
            std::fflush(nullptr);
            dup2(m_savedOut, 1);
            dup2(m_savedErr, 2);
            close(m_savedOut);
            close(m_savedErr);
            close(m_file);
            m_file = -1;
            std::ifstream in(m_path);
            std::stringstream text;
            text << in.rdbuf();
            m_text = text.str();
            std::filesystem::remove(m_path);
        }
        return m_text;
    }

private:
    std::filesystem::path m_path;
    int m_file = -1;
    int m_savedOut = -1;
    int m_savedErr = -1;
    std::string m_text;
};

// cookie is either empty or a complete member with its trailing comma, and userId brings its own
// quotes, so a caller can also pass a bare number. With "Cookie":"7", and "5" in quotes the
// parameters begin "Cookie":"7","UserID":"5".
std::string SwitchLine(const std::string& cookie, const std::string& userId) {
    return QuoteRequest(1037, cookie + R"("UserID":)" + userId + R"(,"PasswordMD5":")" + kDigest + "\"");
}

// Every file below the plug-in's folder (config, logs, application data) that holds text.
std::vector<std::pair<std::string, std::string>> FilesBelow(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".so") continue;
        // Binary mode leaves the bytes as they are, so the search runs over exactly what was
        // written.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.emplace_back(entry.path().string(), text.str());
    }
    return files;
}

TEST(QuoteMarketSwitchUser, ReachesTheHostWithoutItsDigestIsNeverAnsweredAndLeavesTheDigestNowhere) {
    // Declared before the block that holds the plug-in, so the capture also covers its shutdown.
    // What the checks need is copied to the variables below, because the harness is gone by the
    // time they run.
    OutputCapture output;
    std::string replies;
    std::vector<hostsim::RecordedCall> switches;
    std::vector<std::pair<std::string, std::string>> files;
    std::string apiLog;
    {
        const auto started = Started(ManualMarket());
        ASSERT_NE(started, nullptr);
        e2e::PluginHarness& plugin = *started;
        TcpClient client(plugin.Port());
        const std::string lines[] = {
            SwitchLine(R"("Cookie":"7",)", R"("123456789")"),
            SwitchLine(R"("Cookie":"0",)", R"("5")"),  // cookie 0: not handed on
            SwitchLine("", R"("6")"),                  // no cookie: 0
            SwitchLine(R"("Cookie":"8",)",
                       "7"),  // UserID as a number: the body stops there, the cookie was read
            SwitchLine(R"("Cookie":"-3",)", R"("-42")"),                  // negative numbers
            SwitchLine(R"("Cookie":"9",)", R"("99999999999999999999")"),  // saturates
            R"({"Protocol":"1037","ReqParam":{"Cookie":"1","UserID":"9","PasswordMD5":")" + kDigest + "\"}}",
            R"({"Version":"1","Protocol":"1037","ReqParam":{"PasswordMD5":")" + kDigest + "\"",  // cut short
        };
        std::string batch;
        for (const std::string& line : lines) batch += line + "\r\n";
        // The probe goes last on the same connection and is refused without the host. The test
        // counts on the lines ahead of it having been handled when its reply arrives, and so reads
        // the SwitchUser calls without a further wait.
        ASSERT_TRUE(client.Send(batch + QuoteRequest(1026, R"("PlateClass":"9","Market":"1")") + "\r\n"));
        // The probe's reply is the first and only one: nothing of 1037 is ever answered.
        const auto probe = client.ReadMessage();
        ASSERT_TRUE(probe.has_value());
        replies = *probe;
        EXPECT_EQ(*probe, QuoteReply(1026, "402", "找不到对应的板块集合！"));
        EXPECT_TRUE(testsupport::NothingBeforeMarkers(client));
        switches = plugin.Host().Recorder().CallsOf("IHostQuoteRequest::SwitchUser");
        apiLog = plugin.ReadApiLog();
        files = FilesBelow(plugin.Folder());
    }
    // Ends the capture before the checks below, so their failure messages reach the real output.
    const std::string out = output.Restore();
    if (testing::Test::HasFailure()) std::fputs(out.c_str(), stdout);  // failures inside were captured too
    std::vector<long long> users;
    for (const hostsim::RecordedCall& call : switches) {
        users.push_back(call.numbers.at(0));
        // The recorded text of the call is wide, so the digest is converted before the search.
        EXPECT_EQ(call.text.find(Utf8ToWide(kDigest.c_str())), std::wstring::npos);
    }
    // Four of the eight lines reach the host. Cookie 7 brings 123456789; cookie 8 brings 0, since
    // its numeric UserID is not read; cookie -3 brings -42; and cookie 9 brings the largest 64-bit
    // value, because twenty nines do not fit. Dropped are cookie 0, the missing cookie, the line
    // without Version and the one cut short.
    EXPECT_EQ(users, (std::vector<long long>{123456789, 0, -42, 9223372036854775807LL}));
    EXPECT_EQ(replies.find(kDigest), std::string::npos);
    // A search in an empty log would succeed without showing anything, so the log must have
    // content first.
    EXPECT_FALSE(apiLog.empty()) << "the log this test searches";
    EXPECT_EQ(apiLog.find(kDigest), std::string::npos) << apiLog;
    for (const auto& [path, text] : files) EXPECT_EQ(text.find(kDigest), std::string::npos) << path;
    EXPECT_EQ(out.find(kDigest), std::string::npos) << out;
}

}  // namespace
