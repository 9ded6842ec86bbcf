/*
 * Sends quote requests as JSON lines over TCP and compares whole replies with text built here, for
 * price levels (protocol 1002) and single trades (1012). Each test starts with a new world whose
 * fake host is filled in SetUp, and later changes to that host run on the window thread. The same
 * index i feeds the host records and the expected text, so TenLevels must stay in step with Level,
 * and Ticks with Tick. The two protocols differ when the host has no data: 1002 answers at once
 * from its cache, while 1012 keeps the request waiting until a later read or a timeout.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// Requests name the stock by market 1 and code 00700, while the fixtures store its data under this
// id, so the two must mean the same stock to the host.
constexpr INT64 kTencent = 1001;

// Level i (from 1) bids 100000 - i and asks 100000 + i; level 3 has no prices.
std::vector<HostGearRecord> TenLevels() {
    std::vector<HostGearRecord> levels;
    for (int i = 1; i <= 10; ++i) {
        levels.push_back({.BuyPrice = 100000 - i,
                          .SellPrice = 100000 + i,
                          .BuyVol = 1000 * i,
                          .SellVol = 2000 * i,
                          .BuyOrder = i,
                          .SellOrder = 2 * i});
    }
    // Volumes and order counts of level 3 stay filled, so leaving the level out has to depend on
    // its prices.
    levels[2].BuyPrice = levels[2].SellPrice = 0;
    return levels;
}

std::string Level(int i) {
    return R"({"BuyOrder":")" + std::to_string(i) + R"(","BuyPrice":")" + std::to_string(100000 - i) +
           R"(","BuyVol":")" + std::to_string(1000 * i) + R"(","SellOrder":")" + std::to_string(2 * i) +
           R"(","SellPrice":")" + std::to_string(100000 + i) + R"(","SellVol":")" + std::to_string(2000 * i) +
           R"("})";
}

// Takes level numbers, not a count, so a test can state the gap at level 3. An empty vector is
// written as null, not as [].
std::string GearReply(const std::vector<int>& levels) {
    std::string array;
    for (int i : levels) {
        if (!array.empty()) array += ',';
        array += Level(i);
    }
    return QuoteReply(1002, "0", "",
                      R"({"GearArr":)" + (array.empty() ? std::string("null") : "[" + array + "]") +
                          R"(,"Market":"1","StockCode":"00700"})");
}

std::string AskGears(std::string_view num) {
    return QuoteRequest(1002, R"("Num":")" + std::string(num) + R"(","Market":"1","StockCode":"00700")");
}

class Gears : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            // Without this entry the same request is answered with 407, as ErrorsAreTheHeaderAlone
            // shows.
            m_world.host.subscribed.insert({kTencent, 2});
            m_world.host.gears[kTencent] = TenLevels();
        });
    }
    QuoteWorld m_world;
    // Must stay declared after m_world: members are initialised in order of declaration, and this
    // one needs the port of a running world.
    testsupport::TcpClient m_client{m_world.Port()};
};

struct GearCase {
    const char* name;
    const char* num;
    std::vector<int> levels;
};

class GearCounts : public Gears, public testing::WithParamInterface<GearCase> {};

TEST_P(GearCounts, FirstNumLevelsWithoutThoseWithoutPrices) {
    EXPECT_EQ(Ask(m_client, AskGears(GetParam().num)), GearReply(GetParam().levels));
}

// Num counts levels before the priceless one is dropped: "5" takes levels 1 to 5 and loses the
// third, leaving four. Dropping first would wrongly bring in level 6. "20" goes past the ten
// levels held and gives nine.
INSTANTIATE_TEST_SUITE_P(
    Nums, GearCounts,
    testing::Values(GearCase{"FiveLosesTheEmptyThird", "5", {1, 2, 4, 5}},
                    GearCase{"ZeroIsAnEmptyList", "0", {}}, GearCase{"NegativeCountsAsZero", "-3", {}},
                    GearCase{"TwentyGivesEveryPricedLevel", "20", {1, 2, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Requests that wait together for the stock, answered in arrival order, each cut to its own Num.
struct GearsTogetherCase {
    const char* name;
    std::vector<std::pair<const char*, std::vector<int>>> asks;  // Num, levels of its reply
};

class GearsTogether : public Gears, public testing::WithParamInterface<GearsTogetherCase> {};

TEST_P(GearsTogether, EachReplyIsCutToItsOwnNum) {
    std::string lines;
    for (const auto& [num, levels] : GetParam().asks) lines += AskGears(num) + "\r\n";
    // All requests leave in one send so that they can wait together; sent one by one with a read
    // between, each would cause its own host read and the count below would be above 1.
    ASSERT_TRUE(m_client.Send(lines));
    for (const auto& [num, levels] : GetParam().asks) EXPECT_EQ(m_client.ReadMessage(), GearReply(levels));
    int reads = 0;
    m_world.OnWindowThread([&] { reads = m_world.host.Calls("GetGearPrice"); });
    EXPECT_EQ(reads, 1);
}

// The middle case returns to Num 2 after a 5, so a reply text reused from the neighbouring request
// would show up as two levels too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, GearsTogether,
    testing::Values(GearsTogetherCase{"EqualNums", {{"2", {1, 2}}, {"2", {1, 2}}, {"2", {1, 2}}}},
                    GearsTogetherCase{"OtherNumBetweenEqualOnes",
                                      {{"2", {1, 2}}, {"5", {1, 2, 4, 5}}, {"2", {1, 2}}}},
                    GearsTogetherCase{"NumChangesAfterARun", {{"1", {1}}, {"1", {1}}, {"0", {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing cached the list is null; after a good read, the two levels survive the host losing
// its data. The good read in the middle is what fills the cache for the last ask.
TEST_F(Gears, FailedReadIsAnsweredAtOnceWithWhatIsCached) {
    m_world.OnWindowThread([&] { m_world.host.gears.clear(); });
    EXPECT_EQ(Ask(m_client, AskGears("10")), GearReply({}));
    m_world.OnWindowThread([&] { m_world.host.gears[kTencent] = TenLevels(); });
    EXPECT_EQ(Ask(m_client, AskGears("2")), GearReply({1, 2}));
    m_world.OnWindowThread([&] { m_world.host.gears.clear(); });
    EXPECT_EQ(Ask(m_client, AskGears("2")), GearReply({1, 2}));
}

TEST_F(Gears, TwoReadsThirtySecondsApartNeverDoubleTheList) {
    EXPECT_EQ(Ask(m_client, AskGears("20")), GearReply({1, 2, 4, 5, 6, 7, 8, 9, 10}));
    m_world.AdvanceClock(30000);
    // The second read has to replace the cached levels; appending them would give 18 instead of 9.
    EXPECT_EQ(Ask(m_client, AskGears("20")), GearReply({1, 2, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Gears, UpdateRefreshesTheCachedLevels) {
    EXPECT_EQ(Ask(m_client, AskGears("1")), GearReply({1}));
    m_world.OnWindowThread([&] {
        // Puts level 2's record in first place, so a refreshed cache shows as GearReply({2}). The
        // host is emptied only after the update call, which leaves the data read during that call
        // as the one source for the reply.
        m_world.host.gears[kTencent][0] = TenLevels()[1];
        m_world.Info()->OnGearPriceUpdate(kTencent);
        m_world.host.gears.clear();
    });
    EXPECT_EQ(Ask(m_client, AskGears("1")), GearReply({2}));
}

TEST_F(Gears, LaterAskWithAnotherNumIsCutToItsOwn) {
    EXPECT_EQ(Ask(m_client, AskGears("2")), GearReply({1, 2}));
    // This ask needs more levels than the previous reply held, and the next one fewer, so neither
    // cut may be kept in the cache.
    EXPECT_EQ(Ask(m_client, AskGears("5")), GearReply({1, 2, 4, 5}));
    EXPECT_EQ(Ask(m_client, AskGears("2")), GearReply({1, 2}));
}

TEST_F(Gears, LaterAskGetsLevelsThatMovedWithoutAnUpdate) {
    EXPECT_EQ(Ask(m_client, AskGears("1")), GearReply({1}));
    // No update call follows, so the new first level can reach the reply only if the ask itself
    // reads the host.
    m_world.OnWindowThread([&] { m_world.host.gears[kTencent][0] = TenLevels()[1]; });
    EXPECT_EQ(Ask(m_client, AskGears("1")), GearReply({2}));
}

TEST_F(Gears, ErrorsAreTheHeaderAlone) {
    m_world.OnWindowThread([&] { m_world.host.subscribed.clear(); });
    EXPECT_EQ(Ask(m_client, AskGears("5")), QuoteReply(1002, "407", "股票未订阅！"));
    // Num is a JSON number here instead of a string, which ends in 402. The subscription is still
    // gone, so this outcome comes ahead of the 407 check.
    EXPECT_EQ(Ask(m_client, QuoteRequest(1002, R"("Num":5,"Market":"1","StockCode":"00700")")),
              QuoteReply(1002, "402", "找不到股票！"));
}

constexpr int kTickTime = 1496280600;  // 2017-06-01 01:30:00 UTC

// Only price and sequence move with i: Ticks(3) has prices 352000 to 352002 and sequences 100 to
// 102. Turnover stays at 352000 * 100 for all, which lets Tick write it as a constant.
std::vector<HostTickerRecord> Ticks(int count) {
    std::vector<HostTickerRecord> ticks;
    for (int i = 0; i < count; ++i)
        ticks.push_back({.Price = 352000 + i,
                         .Time = kTickTime,
                         .Direction = 1,
                         .Reserved = 0,
                         .Sequence = 100 + i,
                         .Volume = 100,
                         .Turnover = 35200000});
    return ticks;
}

// The default time is kTickTime eight hours ahead of UTC, 01:30 becoming 09:30.
std::string Tick(int i, std::string_view time = "2017-06-01 09:30:00") {
    return R"({"Direction":"1","Price":")" + std::to_string(352000 + i) + R"(","Sequence":")" +
           std::to_string(100 + i) + R"(","Time":")" + std::string(time) +
           R"(","Turnover":"35200000","Volume":"100"})";
}

std::string TickReply(int count, std::string_view market = "1", std::string_view code = "00700",
                      std::string_view time = "2017-06-01 09:30:00") {
    std::string array;
    for (int i = 0; i < count; ++i) {
        if (i > 0) array += ',';
        array += Tick(i, time);
    }
    return QuoteReply(1012, "0", "",
                      R"({"Market":")" + std::string(market) + R"(","NextSequence":"-1","StockCode":")" +
                          std::string(code) + R"(","TickerArr":)" +
                          (count == 0 ? std::string("null") : "[" + array + "]") + "}");
}

// Unlike the errors of 1002, those of 1012 keep a body, with zeros and empty values in place of
// the request's own market and code.
std::string TickError(std::string_view code, std::string_view text) {
    return QuoteReply(1012, code, text,
                      R"({"Market":"0","NextSequence":"0","StockCode":"","TickerArr":null})");
}

std::string AskTicks(std::string_view num, std::string_view market = "1", std::string_view code = "00700") {
    return QuoteRequest(1012, R"("Market":")" + std::string(market) + R"(","StockCode":")" +
                                  std::string(code) + R"(","Num":")" + std::string(num) + "\"");
}

class Tickers : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            m_world.host.subscribed.insert({kTencent, 4});
            m_world.host.subscribed.insert({2002, 4});
            // More than the 1000 that one request can get, so the cap is visible in the reply and
            // not hidden by a lack of ticks.
            m_world.host.ticks[kTencent] = Ticks(1200);
        });
    }
    std::vector<int> MaxCounts() {
        std::vector<int> counts;
        // Copies the list on the window thread, which also fills it; the capture by reference
        // relies on the call returning after the lambda has run.
        m_world.OnWindowThread([&] { counts = m_world.host.tickerMaxCounts; });
        return counts;
    }
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

TEST_F(Tickers, NumTicksInHostOrderWithMarketTimes) {
    EXPECT_EQ(Ask(m_client, AskTicks("3")), TickReply(3));
}

TEST_F(Tickers, UsTicksFollowUsEasternTime) {
    m_world.OnWindowThread([&] { m_world.host.ticks[2002] = Ticks(1); });
    // In June US Eastern time is four hours behind UTC, so 01:30 falls on the evening before, at
    // 21:30 on 31 May.
    EXPECT_EQ(Ask(m_client, AskTicks("1", "2", "AAPL")), TickReply(1, "2", "AAPL", "2017-05-31 21:30:00"));
}

TEST_F(Tickers, MoreThanAThousandAsksTheHostForAThousand) {
    const auto reply = Ask(m_client, AskTicks("5000"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, TickReply(1000));
    EXPECT_EQ(MaxCounts(), std::vector<int>{1000});
}

TEST_F(Tickers, ZeroAsksWithoutABuffer) {
    EXPECT_EQ(Ask(m_client, AskTicks("0")), TickReply(0));
    // The host is still called once for Num 0, and the fake records that call as -1.
    EXPECT_EQ(MaxCounts(), std::vector<int>{-1});
}

TEST_F(Tickers, NegativeNumGetsNoReply) {
    ASSERT_TRUE(m_client.Send(AskTicks("-1") + "\r\n"));
    // Checked before the host's calls, because an empty call list right after the send could just
    // mean that the request had not been handled yet.
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    EXPECT_TRUE(MaxCounts().empty());
}

// In order: Num missing, Market as a number instead of a string, a code the host does not know,
// and a known stock without a subscription.
const std::pair<std::string, std::string> kTickErrors[] = {
    {QuoteRequest(1012, R"("Market":"1","StockCode":"00700")"), TickError("404", "参数错误！")},
    {QuoteRequest(1012, R"("Market":1,"StockCode":"00700","Num":"5")"), TickError("404", "参数错误！")},
    {AskTicks("5", "1", "99999"), TickError("402", "找不到股票！")},
    {AskTicks("5", "3", "600519"), TickError("407", "股票未订阅！")},
};

TEST_F(Tickers, ErrorsCarryTheEmptyBody) {
    for (const auto& [request, reply] : kTickErrors) EXPECT_EQ(Ask(m_client, request), reply) << request;
}

TEST_F(Tickers, UnreadableRequestWithoutVersionIsAnsweredWithVersionZero) {
    std::string reply = TickError("404", "参数错误！");
    // 13 is the length of "Version":"1" with its quotes, so exactly that field is swapped.
    reply.replace(reply.find(R"("Version":"1")"), 13, R"("Version":"0")");
    EXPECT_EQ(Ask(m_client, R"({"Protocol":"1012","ReqParam":{}})"), reply);
}

TEST_F(Tickers, WaitingRequestIsAnsweredByALaterReadWithNoMoreThanItsOwnNum) {
    m_world.OnWindowThread([&] { m_world.host.ticks.clear(); });
    ASSERT_TRUE(m_client.Send(AskTicks("2") + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // New data alone sends nothing here; the next request causes the read that serves both. The
    // older one still gets 2 of the 10 ticks, and its reply comes first.
    m_world.OnWindowThread([&] { m_world.host.ticks[kTencent] = Ticks(10); });
    ASSERT_TRUE(m_client.Send(AskTicks("5") + "\r\n"));
    EXPECT_EQ(m_client.ReadMessage(), TickReply(2));
    EXPECT_EQ(m_client.ReadMessage(), TickReply(5));
}

TEST_F(Tickers, FailedReadTimesOutWith502) {
    m_world.OnWindowThread([&] { m_world.host.ticks.clear(); });
    ASSERT_TRUE(m_client.Send(AskTicks("2") + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // One millisecond past ten seconds. The silence checked before shows that the request was held
    // and not refused at once.
    m_world.AdvanceClock(10001);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)), TickError("502", "请求超时！"));
}

}  // namespace
}  // namespace quotetest
