// The quote pushes over TCP through the simulated host: connections register pushes with 1008, the market's
// clock is stepped by hand on the plug-in's window thread, and every push is compared with what the market
// holds after that step.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QuoteTestKit.h"
#include "common/TimeText.h"
#include "common/Utf8.h"
#include "support/ApiText.h"
#include "support/TcpClient.h"

namespace {

using namespace e2e;
using std::chrono::milliseconds;
using testsupport::TcpClient;

constexpr int kBasicPush = 1;
constexpr int kGearPush = 2;
constexpr int kTickPush = 4;
constexpr int kMinutePush = 5;
constexpr int kDayBarPush = 6;  // K-line type 2
constexpr int kDayBars = 2;
constexpr const char* kClosedCall = "IHostQuoteRequest::NotifySocketClosed";

struct Stock {
    int market;
    std::string code;
};
const Stock kTencent{1, "00700"};
const Stock kUsStock{2, "QLTX"};

std::string StockParams(const Stock& stock) {
    return R"("Market":")" + std::to_string(stock.market) + R"(","StockCode":")" + stock.code + "\"";
}

std::string Register(int pushType, const Stock& stock = kTencent, bool drop = false) {
    return QuoteRequest(1008, R"("StockPushType":")" + std::to_string(pushType) + "\"," +
                                  (drop ? R"("UnPush":"1",)" : "") + StockParams(stock));
}

std::string Registered(int pushType, const Stock& stock = kTencent) {
    std::string data = "{";
    data += StockParams(stock);
    data += R"(,"StockPushType":)";
    data += N(pushType);
    data += '}';
    return QuoteReply(1008, "0", "", data);
}

std::string TickPush(const std::vector<hostsim::TickRecord>& ticks, const Stock& stock) {
    std::string items;
    for (const hostsim::TickRecord& t : ticks) {
        if (!items.empty()) items += ',';
        items += TickItem(t, stock.market);
    }
    return QuoteReply(1033, "0", "",
                      R"({"Market":)" + N(stock.market) + R"(,"NextSequence":"-1","StockCode":")" +
                          stock.code + R"(","TickerArr":[)" + items + "]}");
}

std::string GearPush(const hostsim::GearBook& gears, const Stock& stock) {
    std::string items;
    for (const hostsim::GearLevel& g : gears) {
        items += std::string(items.empty() ? "" : ",") + R"({"BuyOrder":)" + N(g.buyOrders) +
                 R"(,"BuyPrice":)" + N(g.buyPrice) + R"(,"BuyVol":)" + N(g.buyVolume) + R"(,"SellOrder":)" +
                 N(g.sellOrders) + R"(,"SellPrice":)" + N(g.sellPrice) + R"(,"SellVol":)" + N(g.sellVolume) +
                 "}";
    }
    return QuoteReply(1031, "0", "",
                      R"({"GearArr":[)" + items + R"(],"Market":)" + N(stock.market) + R"(,"StockCode":")" +
                          stock.code + "\"}");
}

std::string BarItem(const hostsim::BarRecord& b, int market) {
    return R"({"Close":)" + N(b.close) + R"(,"High":)" + N(b.high) + R"(,"Low":)" + N(b.low) + R"(,"Open":)" +
           N(b.open) + R"(,"PERatio":)" + N(b.peRatio) + R"(,"Time":)" + Q(MarketTime(b.time, market)) +
           R"(,"Turnover":)" + N(b.turnover) + R"(,"TurnoverRate":)" + N(b.turnoverRate) + R"(,"Volume":)" +
           N(b.volume) + "}";
}

std::string BarPush(const std::vector<hostsim::BarRecord>& bars, int klType, const Stock& stock) {
    std::string items;
    for (const hostsim::BarRecord& b : bars) {
        if (!items.empty()) items += ',';
        items += BarItem(b, stock.market);
    }
    return QuoteReply(1032, "0", "",
                      R"({"KLDataArr":[)" + items + R"(],"KLType":)" + N(klType) + R"(,"Market":)" +
                          N(stock.market) + R"(,"RehabType":"0","StockCode":")" + stock.code + "\"}");
}

class QuotePushes : public testing::Test {
protected:
    void SetUp() override {
        m_plugin = e2e::Started(e2e::ManualMarket());
        ASSERT_NE(m_plugin, nullptr);
        Step(30000);  // some trading before anyone registers
    }
    hostsim::SimHost& Host() { return m_plugin->Host(); }
    hostsim::SimMarket& Market() { return Host().Market(); }
    INT64 Id(const Stock& stock) {
        return Host().Universe().FindByCode(stock.market, Utf8ToWide(stock.code.c_str()))->id;
    }
    // Moves the market on by ms, on the window thread, where its callbacks reach the plug-in.
    void Step(std::int64_t ms) {
        m_plugin->RunOnWindowThread([&] { Host().ManualClock()->Advance(ms); });
    }
    std::unique_ptr<TcpClient> Client() {
        auto client = std::make_unique<TcpClient>(m_plugin->Port());
        EXPECT_TRUE(client->Connected());
        return client;
    }
    static void Ask(TcpClient& client, const std::string& line, const std::string& reply) {
        ASSERT_TRUE(client.Send(line + "\r\n"));
        EXPECT_EQ(client.ReadMessage(), reply) << line;
    }
    static void RegisterPush(TcpClient& client, int pushType, const Stock& stock = kTencent) {
        Ask(client, Register(pushType, stock), Registered(pushType, stock));
    }
    std::int64_t LastSequence(const Stock& stock) {
        const auto ticks = Market().TicksOf(Id(stock), 0, 1);
        return ticks.empty() ? 0 : ticks.back().sequence;
    }
    // What a tick push carries when the ticks after `after` up to `upTo` are new: the newest 200 of them.
    std::vector<hostsim::TickRecord> TicksBetween(const Stock& stock, std::int64_t after, std::int64_t upTo) {
        std::vector<hostsim::TickRecord> ticks;
        for (const hostsim::TickRecord& tick : Market().TicksOf(Id(stock), after, 1000000)) {
            if (tick.sequence <= upTo) ticks.push_back(tick);
        }
        if (ticks.size() > 200) ticks.erase(ticks.begin(), ticks.end() - 200);
        return ticks;
    }
    // Steps one tick at a time until the stock trades; false when it did not within a minute.
    bool StepUntilTraded(const Stock& stock) {
        const std::int64_t before = LastSequence(stock);
        for (int tick = 0; tick < 60 && LastSequence(stock) == before; ++tick) Step(1000);
        return LastSequence(stock) != before;
    }
    std::size_t Calls(const std::string& operation) { return Host().Recorder().Count(operation); }

    std::unique_ptr<e2e::PluginHarness> m_plugin;
};

// Per trade, each registration gets one push, in the order registered; a connection without registrations,
// or with those of another stock, gets none of it.
TEST_F(QuotePushes, TicksAndGearsReachExactlyTheRegisteredConnectionsOncePerTrade) {
    auto ticksOnly = Client(), ticksAndGears = Client(), otherStock = Client(), none = Client();
    RegisterPush(*ticksOnly, kTickPush);
    RegisterPush(*ticksAndGears, kTickPush);
    RegisterPush(*ticksAndGears, kGearPush);
    RegisterPush(*otherStock, kTickPush, kUsStock);
    Ask(*none, Register(kTickPush, kTencent, true), Registered(kTickPush));  // dropping one never made

    std::int64_t pushed = 0, pushedOther = 0;  // the sequences every push so far has carried up to
    int trades = 0;
    for (int tick = 0; tick < 30; ++tick) {
        const std::int64_t before = LastSequence(kTencent), beforeOther = LastSequence(kUsStock);
        Step(1000);
        if (LastSequence(kTencent) != before) {
            ++trades;
            const auto ticks = TicksBetween(kTencent, pushed, LastSequence(kTencent));
            const std::string expected = TickPush(ticks, kTencent);
            EXPECT_EQ(ticksOnly->ReadMessage(), expected) << "tick " << tick;
            EXPECT_EQ(ticksAndGears->ReadMessage(), expected) << "tick " << tick;
            EXPECT_EQ(ticksAndGears->ReadMessage(), GearPush(*Market().GearsOf(Id(kTencent)), kTencent));
            pushed = ticks.back().sequence;
        }
        if (LastSequence(kUsStock) != beforeOther) {
            const auto other = TicksBetween(kUsStock, pushedOther, LastSequence(kUsStock));
            EXPECT_EQ(otherStock->ReadMessage(), TickPush(other, kUsStock)) << "tick " << tick;
            pushedOther = other.back().sequence;
        }
    }
    EXPECT_GT(trades, 5);
    for (TcpClient* client : {ticksOnly.get(), ticksAndGears.get(), otherStock.get(), none.get()})
        EXPECT_TRUE(testsupport::NothingBeforeMarkers(*client)) << "a push too many";
}

TEST_F(QuotePushes, ADroppedRegistrationOrAClosedConnectionGetsNothingMore) {
    auto dropping = Client(), closing = Client(), staying = Client();
    for (TcpClient* client : {dropping.get(), closing.get(), staying.get()}) RegisterPush(*client, kTickPush);
    ASSERT_TRUE(StepUntilTraded(kTencent));
    for (TcpClient* client : {dropping.get(), closing.get(), staying.get()})
        ASSERT_TRUE(client->ReadMessage().has_value());

    Ask(*dropping, Register(kTickPush, kTencent, true), Registered(kTickPush));
    closing->Close();
    ASSERT_TRUE(Host().Recorder().WaitForCount(kClosedCall, 1, std::chrono::seconds(5)));
    m_plugin->RunOnWindowThread([] {});  // the close notice has been handled to its end
    ASSERT_EQ(Market().PushesOf(0).size(), 1u);

    const std::size_t before = Calls("IQuoteInfoCallback::OnPushTickerPrice");
    const std::int64_t last = LastSequence(kTencent);
    ASSERT_TRUE(StepUntilTraded(kTencent));
    EXPECT_EQ(staying->ReadMessage(),
              TickPush(TicksBetween(kTencent, last, LastSequence(kTencent)), kTencent));
    EXPECT_EQ(Calls("IQuoteInfoCallback::OnPushTickerPrice"), before + 1) << "only the staying connection's";
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*dropping));
}

// Intraday data and K-lines are not ready until the host has pulled them: the pushes wait, the stock is
// pulled once five seconds after the first push that found nothing (no later push needed), and the pushes
// carry the data once the pull is answered.
TEST_F(QuotePushes, DataNotReadyIsPulledOnceAfterFiveSecondsAndThenPushed) {
    auto client = Client();
    RegisterPush(*client, kMinutePush);
    RegisterPush(*client, kDayBarPush);
    // Taken before the push that finds nothing, so that a pause of this thread cannot shorten the wait.
    const auto notReady = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntilTraded(kTencent));
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::RequestKLData", 1, std::chrono::seconds(10)));
    ASSERT_TRUE(
        Host().Recorder().WaitForCount("IHostQuoteRequest::RequestRTData", 1, std::chrono::seconds(1)));
    const auto waited = std::chrono::steady_clock::now() - notReady;
    EXPECT_GE(waited, milliseconds(4900));
    EXPECT_LE(waited, milliseconds(8000));
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*client)) << "a push of data not ready";

    Step(Market().Options().answerMs);  // the pulls are answered
    ASSERT_TRUE(StepUntilTraded(kTencent));
    const auto minutes = Market().MinutesOf(Id(kTencent));
    const auto minutePush = client->ReadMessage();
    ASSERT_TRUE(minutePush.has_value());
    EXPECT_EQ(minutePush->rfind(
                  R"({"ErrCode":"0","ErrDesc":"","Protocol":"1034","RetData":{"Market":"1","Num":)", 0),
              0u)
        << *minutePush;
    EXPECT_EQ(e2e::CountOf(*minutePush, R"("DataStatus":"1")"), minutes.size() > 5 ? 1u : minutes.size());
    EXPECT_NE(minutePush->find(R"("CurPrice":)" + N(minutes.back().price)), std::string::npos);

    auto bars = Market().BarsOf(Id(kTencent), kDayBars, 0);
    ASSERT_FALSE(bars.empty());
    const std::vector<hostsim::BarRecord> first =
        bars.size() > 50 ? std::vector<hostsim::BarRecord>{bars.back()} : bars;
    EXPECT_EQ(client->ReadMessage(), BarPush(first, kDayBars, kTencent));

    // The next trade's push carries the bar pushed last again, with its values now.
    ASSERT_TRUE(StepUntilTraded(kTencent));
    ASSERT_TRUE(client->ReadMessage().has_value());  // the minutes
    bars = Market().BarsOf(Id(kTencent), kDayBars, 0);
    std::vector<hostsim::BarRecord> again;
    for (const hostsim::BarRecord& bar : bars) {
        if (bar.time >= first.back().time) again.push_back(bar);
    }
    EXPECT_EQ(client->ReadMessage(), BarPush(again, kDayBars, kTencent));
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestKLData"), 1u);
    EXPECT_EQ(Calls("IHostQuoteRequest::RequestRTData"), 1u);
}

// A client that registers gears for every stock and stops reading is closed once its unsent pushes pass
// the limit; a client that reads keeps getting every tick meanwhile and after.
TEST_F(QuotePushes, AClientThatStopsReadingIsClosedAtTheLimitWhileOthersKeepTheirPushes) {
    auto stalled = Client(), reading = Client();
    std::string lines, replies;
    for (const hostsim::SimStock& stock : Host().Universe().Stocks()) {
        const Stock named{stock.market, WideToUtf8(stock.code.c_str())};
        lines += Register(kGearPush, named) + "\r\n";
        replies += Registered(kGearPush, named);
    }
    ASSERT_TRUE(stalled->Send(lines));
    std::string answered;
    while (answered.size() < replies.size()) {
        const auto reply = stalled->ReadMessage();
        ASSERT_TRUE(reply.has_value());
        answered += *reply;
    }
    ASSERT_EQ(answered, replies);
    RegisterPush(*reading, kTickPush);

    // One push per trade: the first also carries the ticks before the registration.
    std::int64_t pushed = 0;
    const std::int64_t registered = LastSequence(kTencent);
    const auto readTicksUpToTheMarket = [&] {
        const std::int64_t last = LastSequence(kTencent);
        while (pushed < last) {
            const auto push = reading->ReadMessage();
            ASSERT_TRUE(push.has_value());
            const std::int64_t upTo = pushed == 0 ? registered + 1 : pushed + 1;
            ASSERT_EQ(push, TickPush(TicksBetween(kTencent, pushed, upTo), kTencent));
            pushed = upTo;
        }
    };
    constexpr int kMaxMinutes = 600;
    int minutes = 0;
    for (; minutes < kMaxMinutes && Calls(kClosedCall) == 0; ++minutes) {
        Step(60000);
        readTicksUpToTheMarket();
    }
    ASSERT_LT(minutes, kMaxMinutes) << "never closed";
    EXPECT_TRUE(stalled->WaitForClose(std::chrono::seconds(30)))
        << stalled->Buffered().size() << " bytes read, closes " << Calls(kClosedCall);
    EXPECT_NE(m_plugin->ReadApiLog().find("client not reading, connection closed"), std::string::npos);
    m_plugin->RunOnWindowThread([] {});
    EXPECT_EQ(Market().PushesOf(0).size(), 1u) << "the closed client's registrations are gone";
    for (int step = 0; step < 5; ++step) {
        Step(60000);
        readTicksUpToTheMarket();
    }
    EXPECT_TRUE(testsupport::NothingBeforeMarkers(*reading));
}

}  // namespace
