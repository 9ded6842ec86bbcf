// Broker queues and the global state over TCP through the simulated host: every reply is built here from what
// the market model holds at that moment and compared byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QuoteTestKit.h"

namespace {

using namespace e2e;

// Market goes out as quoted text, so QueueRequest("00700") carries
// "Market":"1","StockCode":"00700". The code is pasted in without escaping, so it must hold no
// quote or backslash.
std::string QueueRequest(const std::string& code, int market = 1) {
    return QuoteRequest(1028, R"("Market":")" + std::to_string(market) + R"(","StockCode":")" + code + "\"");
}

class BrokerQueues : public Connected {
protected:
    // The queue the market holds now, as the plug-in lists it.
    std::string QueueBody(const std::wstring& code, int market) {
        // Each side keeps the order in which the market lists its entries. A side without brokers
        // ends up as null in the body, not as an empty list.
        std::vector<std::string> asks, bids;
        for (const hostsim::BrokerEntry& entry : Host().Market().BrokerQueueOf(Id(code, market))) {
            (entry.askSide ? asks : bids)
                .push_back(Obj({{"BrokerID", N(entry.brokerId)},
                                {"BrokerName", Q(entry.name)},
                                {"BrokerPos", N(entry.position)}}));
        }
        // The code is narrowed character by character, which holds for plain ASCII codes only.
        return Obj({{"BrokerAskArr", Arr(asks)},
                    {"BrokerBidArr", Arr(bids)},
                    {"Market", N(market)},
                    {"StockCode", Q(std::string(code.begin(), code.end()))}});
    }
    // A queue request for a stock that is not subscribed gets 401, so this comes first in each
    // test. The assertion leaves only this helper on failure, not the test that called it.
    void SubscribeQueue(const std::string& code, int market = 1) {
        ASSERT_EQ(Ask(Sub(1005, 14, code, market)), SubReply(1005, 14, code, market));
    }
};

TEST_F(BrokerQueues, AHongKongStocksQueueIsAnsweredAtOnceAsTheMarketHoldsItAndMovesWithTheBook) {
    SubscribeQueue("00700");
    const std::string before = QueueBody(L"00700", 1);
    // An empty side would read null, so finding the opening bracket proves that this side has at
    // least one broker.
    EXPECT_NE(before.find(R"("BrokerAskArr":[)"), std::string::npos) << "a queue on both sides";
    EXPECT_NE(before.find(R"("BrokerBidArr":[)"), std::string::npos);
    EXPECT_EQ(Ask(QueueRequest("00700")), QuoteReply(1028, "0", "", before));
    std::string after = before;
    // One second of market time need not change the queue, so up to 20 are stepped, stopping at
    // the first change.
    for (int i = 0; i < 20 && after == before; ++i) {
        Step(1000);
        after = QueueBody(L"00700", 1);
    }
    // Without a change the last comparison would only repeat the first one.
    ASSERT_NE(after, before);
    EXPECT_EQ(Ask(QueueRequest("00700")), QuoteReply(1028, "0", "", after));
}

// A stock without a queue is answered by the next sweep with its market and code and no brokers, never 502.
TEST_F(BrokerQueues, AStockWithoutAQueueIsAnsweredWithinASecondWithNoBrokers) {
    SubscribeQueue("QLTX", 2);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(QueueRequest("QLTX", 2)), QuoteReply(1028, "0", "", QueueBody(L"QLTX", 2)));
    // The time covers the whole round trip over TCP, hence a bound wider than the second in the
    // test's name.
    EXPECT_LE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2500));
    // The reply above is compared with whatever the market holds; this literal makes sure that it
    // holds no queue for the stock.
    EXPECT_EQ(QueueBody(L"QLTX", 2),
              R"({"BrokerAskArr":null,"BrokerBidArr":null,"Market":"2","StockCode":"QLTX"})");
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct QueueErrorCase {
    const char* name;
    std::string request;
    std::string reply;  // empty: none
};

// The body reader stops at the first field it cannot read, so a field of the wrong type names no stock.
const QueueErrorCase kQueueErrors[] = {
    {"NotSubscribed", QueueRequest("00005"), QuoteReply(1028, "401", "股票未订阅！")},
    {"APlateIsNotSubscribed", QueueRequest("BK1001"), QuoteReply(1028, "401", "股票未订阅！")},
    {"UnknownStock", QueueRequest("99999"), QuoteReply(1028, "402", "找不到股票！")},
    {"NegativeMarket", QueueRequest("00700", -1), QuoteReply(1028, "402", "找不到股票！")},
    {"HugeCode", QueueRequest(std::string(20000, '7')), QuoteReply(1028, "402", "找不到股票！")},
    {"EmptyCode", QueueRequest(""), QuoteReply(1028, "402", "找不到股票！")},
    {"MarketAsNumber", QuoteRequest(1028, R"("Market":1,"StockCode":"00700")"),
     QuoteReply(1028, "402", "找不到股票！")},
    {"CodeAsList", QuoteRequest(1028, R"("Market":"1","StockCode":["00700"])"),
     QuoteReply(1028, "402", "找不到股票！")},
    {"CodeMissing", QuoteRequest(1028, R"("Market":"1")"), QuoteReply(1028, "402", "找不到股票！")},
};

// BrokerQueues already brings the gtest fixture base, so only the parameter interface is added;
// TestWithParam would bring a second one.
class QueueErrors : public BrokerQueues, public testing::WithParamInterface<QueueErrorCase> {};

TEST_P(QueueErrors, AreAnsweredWithoutReadingTheQueue) {
    // With 00700 subscribed, the rows that name it with a bad market or a wrongly typed field get
    // 402 for that reason, and not 401 for a missing subscription.
    SubscribeQueue("00700");
    ASSERT_TRUE(m_client->Send(GetParam().request + "\r\n"));
    if (GetParam().reply.empty()) {
        EXPECT_TRUE(testsupport::NothingBeforeMarkers(*m_client));
    } else {
        EXPECT_EQ(m_client->ReadMessage(), GetParam().reply);
    }
    // The count spans the whole test, so the subscription must not read the queue through this
    // call either.
    EXPECT_EQ(Calls("IHostQuoteData::GetBrokerQueue"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueErrors, testing::ValuesIn(kQueueErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 1029 ------------------------------------------------------------------------------------------------

class GlobalState : public Connected {
protected:
    // The states change every 60000 ms of market time, the same length the test steps, so each
    // step brings one change.
    hostsim::SimHostOptions Options() const override {
        hostsim::SimHostOptions options = ManualMarket();
        options.marketStateMs = 60000;
        return options;
    }
    // Reads the market at the moment of the call. EXPECT_EQ does not fix whether this or the
    // request runs first, so the clock must stand still between them. Hong Kong futures are
    // expected to show the state of market 1, as Hong Kong stocks do.
    std::string StateReply() {
        const hostsim::SimMarket& market = Host().Market();
        return QuoteReply(1029, "0", "",
                          Obj({{"Market_HK", N(market.StateOf(1))},
                               {"Market_HKFuture", N(market.StateOf(1))},
                               {"Market_SH", N(market.StateOf(3))},
                               {"Market_SZ", N(market.StateOf(4))},
                               {"Market_US", N(market.StateOf(2))},
                               {"Quote_Logined", N(1)},
                               {"TimeStamp", N(market.TimeStamp())},
                               {"Trade_Logined", N(1)},
                               {"Version", Q("4.12.3")}}));
    }
};

// Whatever StateType holds; the states follow the market through its changes.
TEST_F(GlobalState, IsTheMarketsStatesTimeAndVersionWhateverTheStateType) {
    // The last but one value is too large for a 32-bit integer, and the empty text sends no
    // StateType at all.
    const std::string stateTypes[] = {R"("StateType":"1")", R"("StateType":"-7")", R"("StateType":"abc")",
                                      R"("StateType":"99999999999")", ""};
    // The exit sits between the check and the step, so the replies are checked four times with
    // three steps between them.
    for (int change = 0;; ++change) {
        for (const std::string& stateType : stateTypes) {
            SCOPED_TRACE(stateType);
            EXPECT_EQ(Ask(QuoteRequest(1029, stateType)), StateReply());
        }
        if (change == 3) break;
        Step(60000);
    }
    // Hong Kong went open, lunch break, open, closed; the US open, closed, open, closed.
    EXPECT_EQ(Host().Market().StateOf(1), hostsim::MARKET_CLOSED);
    // The US is closed after the first step too; it is Hong Kong's state above that shows all
    // three changes took place.
    EXPECT_EQ(Host().Market().StateOf(2), hostsim::MARKET_CLOSED);
}

}  // namespace
