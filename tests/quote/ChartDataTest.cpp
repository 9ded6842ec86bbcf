/*
 * The tests send minute-chart (1010) and K-line (1011) requests through a TCP client to a
 * QuoteWorld and compare the replies as exact text. The helpers build records for the fake host
 * and the expected JSON from the same formulas, so a wrong, missing or leftover record changes the
 * text. Host data is set and host callbacks are delivered inside OnWindowThread. Where data is not
 * ready, a test first waits for the pull to be recorded, then hands its cookie back or reports an
 * update, and reads the reply after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// Has to equal the id that the fake host's constructor gives "00700" on market 1: requests name
// the stock by code, while the test data is keyed by this id.
constexpr INT64 kTencent = 1001;

// The values grow with the minute so that a reply shows which record it came from: minute 3 gives
// Time 1003, CurPrice 352003, Volume 30 and Turnover 300. MinuteItem repeats these formulas, so
// change both together.
HostRTDataRecord Minute(int status, int minute) {
    return {.Status = status,
            .Time = 1000 + minute,
            .OpenedMins = minute,
            .CurPrice = 352000 + minute,
            .LastClose = 348000,
            .AvgPrice = 350000,
            .Volume = 10 * minute,
            .Turnover = 100 * minute};
}

// The keys stand in alphabetical order and the numbers are quoted, because replies are compared as
// whole strings. The "T" before the time comes from the fake's FormatDateTimeText, so minute 1
// reads "T1001". DataStatus is fixed at "1", which fits records made with status 1.
std::string MinuteItem(int minute) {
    const std::string m = std::to_string(minute);
    return R"({"AvgPrice":"350000","CurPrice":")" + std::to_string(352000 + minute) +
           R"(","DataStatus":"1","LastClose":"348000","OpenedMins":")" + m + R"(","Time":"T)" +
           std::to_string(1000 + minute) + R"(","Turnover":")" + std::to_string(100 * minute) +
           R"(","Volume":")" + std::to_string(10 * minute) + R"("})";
}

// Num is the number of items listed, so {0, 1} gives "2". With no minutes the array is written as
// null, not as [].
std::string RTReply(const std::vector<int>& minutes) {
    std::string array;
    for (int m : minutes) {
        if (!array.empty()) array += ',';
        array += MinuteItem(m);
    }
    return QuoteReply(1010, "0", "",
                      R"({"Market":"1","Num":")" + std::to_string(minutes.size()) + R"(","RTDataArr":)" +
                          (array.empty() ? std::string("null") : "[" + array + "]") +
                          R"(,"StockCode":"00700"})");
}

// Carries no line end; tests that call Send themselves append "\r\n" after each request.
const std::string kAskRT = QuoteRequest(1010, R"("Market":"1","StockCode":"00700")");

// Starts with a subscribed stock (sub type 5, as in the fake's SubscribeRTData) and four minutes,
// the third with status 0. rtReady stays empty, so a test that wants an immediate answer has to
// insert the stock itself.
class RTData : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            m_world.host.subscribed.insert({kTencent, 5});
            m_world.host.rtData[kTencent] = {Minute(1, 0), Minute(1, 1), Minute(0, 2), Minute(1, 3)};
        });
    }
    QuoteWorld m_world;
    // Declared after m_world because its initializer asks the world for its port; it is also
    // destroyed first, while the world still exists.
    testsupport::TcpClient m_client{m_world.Port()};
};

// Minute 3 has status 1 but follows the invalid minute 2, so it must be missing too: the reading
// stops there and does not merely skip one record.
TEST_F(RTData, ReadyDataStopsAtTheFirstInvalidMinute) {
    m_world.OnWindowThread([&] { m_world.host.rtReady.insert(kTencent); });
    EXPECT_EQ(Ask(m_client, kAskRT), RTReply({0, 1}));
    m_world.OnWindowThread([&] {
        // The fake allocates an array for each successful GetRTData, so equal counts show that it
        // was handed back.
        EXPECT_EQ(m_world.host.Calls("FreeRTData"), m_world.host.Calls("GetRTData"));
        EXPECT_EQ(m_world.host.Calls("RequestRT"), 1);  // every request pulls
    });
}

// Two minutes are answered first and one afterwards; a reused buffer would show as an extra item
// or a Num other than "1".
TEST_F(RTData, AShorterReadLeavesNothingOfTheEarlierOne) {
    m_world.OnWindowThread([&] { m_world.host.rtReady.insert(kTencent); });
    EXPECT_EQ(Ask(m_client, kAskRT), RTReply({0, 1}));
    m_world.OnWindowThread([&] { m_world.host.rtData[kTencent] = {Minute(1, 5)}; });
    EXPECT_EQ(Ask(m_client, kAskRT), RTReply({5}));
}

TEST_F(RTData, DataNotReadyIsPulledAndAnsweredWhenThePullIsAnswered) {
    ASSERT_TRUE(m_client.Send(kAskRT + "\r\n" + kAskRT + "\r\n"));
    // Three pulls for two requests: a lone request on data that is not ready leaves two, as the
    // next test waits for, and the second request adds one.
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 3; }));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    const std::vector<PullCall> pulls = m_world.Pulls();
    // Result 0 for the second pull's cookie releases both requests. rtReady is still empty here,
    // so the result callback alone is enough to have the data read.
    m_world.OnWindowThread([&] { m_world.KL()->OnRTDataResult(pulls[1].cookie, 0); });
    EXPECT_EQ(m_client.ReadMessage(), RTReply({0, 1}));
    EXPECT_EQ(m_client.ReadMessage(), RTReply({0, 1}));
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("MarkRTDataRead"), 1); });
}

// On a fresh host the two pulls carry cookies 501 and 502. A result for 501 must not release the
// request, which waits on the later one.
TEST_F(RTData, AnswerForTheFirstPullOfTheFirstRequestMatchesNothing) {
    ASSERT_TRUE(m_client.Send(kAskRT + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 2; }));
    const std::vector<PullCall> pulls = m_world.Pulls();
    m_world.OnWindowThread([&] { m_world.KL()->OnRTDataResult(pulls[0].cookie, 0); });
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

// A result of -1 with the matching cookie neither answers nor drops the request; it stays until
// the clock step runs it into the timeout reply.
TEST_F(RTData, FailedPullAnswerLeavesTheRequestWaitingUntil502) {
    ASSERT_TRUE(m_client.Send(kAskRT + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 2; }));
    const std::vector<PullCall> pulls = m_world.Pulls();
    m_world.OnWindowThread([&] { m_world.KL()->OnRTDataResult(pulls[1].cookie, -1); });
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    m_world.AdvanceClock(10001);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)), QuoteReply(1010, "502", "请求超时！"));
}

// The 8 is the host's own result and does not reach the client; the reply carries 400 with its own
// text.
TEST_F(RTData, RefusedPullIs400) {
    m_world.OnWindowThread([&] { m_world.host.pullResult = 8; });
    EXPECT_EQ(Ask(m_client, kAskRT), QuoteReply(1010, "400", "拉取数据失败！"));
}

TEST_F(RTData, UpdateAnswersAWaitingRequest) {
    ASSERT_TRUE(m_client.Send(kAskRT + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 2; }));
    m_world.OnWindowThread([&] {
        // Inserted before the callback and in the same window-thread task, so the data already
        // counts as ready when the update is handled.
        m_world.host.rtReady.insert(kTencent);
        m_world.Info()->OnRTDataUpdate(kTencent);
    });
    EXPECT_EQ(m_client.ReadMessage(), RTReply({0, 1}));
}

// The stock is still known and has data; the missing subscription alone leads to 407.
TEST_F(RTData, UnsubscribedIs407) {
    m_world.OnWindowThread([&] { m_world.host.subscribed.clear(); });
    EXPECT_EQ(Ask(m_client, kAskRT), QuoteReply(1010, "407", "股票未订阅！"));
}

// Separate bases keep the fields apart, so swapped ones show in the text: bar 7 has Open 17, Close
// 27, High 37, Low 12, Volume 107 and Turnover 1007. The reserved fields do not appear in BarItem.
HostKLDataRecord Bar(int i) {
    return {.Status = 1,
            .Reserved1 = 0,
            .Time = 5000 + i,
            .Reserved2 = 0,
            .Open = 10 + i,
            .Close = 20 + i,
            .High = 30 + i,
            .Low = 5 + i,
            .PERatio = 7,
            .TurnoverRate = 8,
            .Reserved3 = 0,
            .Volume = 100 + i,
            .Turnover = 1000 + i};
}

std::string BarItem(int i) {
    // Adds the bar's index to a field's base from Bar: for bar 7, n(20) is "27", its Close.
    auto n = [i](int base) { return std::to_string(base + i); };
    return R"({"Close":")" + n(20) + R"(","DataStatus":"1","High":")" + n(30) + R"(","Low":")" + n(5) +
           R"(","Open":")" + n(10) + R"(","PERatio":"7","Time":"T)" + n(5000) + R"(","Turnover":")" +
           n(1000) + R"(","TurnoverRate":"8","Volume":")" + n(100) + R"("})";
}

// Both ends are included: 298 and 299 give two bars, oldest first. Unlike the minute reply, this
// one has no Num.
std::string KLReply(std::string_view rehab, std::string_view klType, int first, int last) {
    std::string array;
    for (int i = first; i <= last; ++i) {
        if (i > first) array += ',';
        array += BarItem(i);
    }
    return QuoteReply(1011, "0", "",
                      R"({"KLDataArr":[)" + array + R"(],"KLType":")" + std::string(klType) +
                          R"(","Market":"1","RehabType":")" + std::string(rehab) +
                          R"(","StockCode":"00700"})");
}

// Takes the numbers as text so that a test can send values out of range, such as "-1" or "1001",
// just as a client would.
std::string AskKL(std::string_view rehab, std::string_view klType, std::string_view num,
                  std::string_view code = "00700") {
    return QuoteRequest(1011, R"("RehabType":")" + std::string(rehab) + R"(","KLType":")" +
                                  std::string(klType) + R"(","Market":"1","Num":")" + std::string(num) +
                                  R"(","StockCode":")" + std::string(code) + "\"");
}

// Unlike RTData, this fixture starts with its data ready, so a request is answered without a pull;
// tests of the waiting path clear klReady first.
class KLData : public testing::Test {
protected:
    void SetUp() override {
        m_world.OnWindowThread([&] {
            m_world.host.subscribed.insert({kTencent, 6});   // KLType 2
            m_world.host.subscribed.insert({kTencent, 11});  // KLType 1
            std::vector<HostKLDataRecord> bars;
            for (int i = 0; i < 300; ++i) bars.push_back(Bar(i));
            // Adjustment 2 gets no bars on purpose: the fake then fails that read, which a later
            // test expects as a 400.
            for (int rehab : {0, 1}) m_world.host.klData[{kTencent, 2, rehab}] = bars;
            m_world.host.klData[{kTencent, 1, 0}] = bars;
            m_world.host.klReady.insert({kTencent, 2});
            m_world.host.klReady.insert({kTencent, 1});
        });
    }
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

// Of 300 bars, Num 100 keeps 200 to 299, still oldest first. Num 1000, the largest accepted value,
// exceeds the supply and returns the 300 there are.
TEST_F(KLData, NumKeepsTheNewestBarsInHostOrder) {
    EXPECT_EQ(Ask(m_client, AskKL("0", "2", "100")), KLReply("0", "2", 200, 299));
    EXPECT_EQ(Ask(m_client, AskKL("0", "1", "1000")), KLReply("0", "1", 0, 299));
}

// The three requests differ in adjustment and Num but share stock and KLType, and together they
// cost three GetKLData calls. Adjustment 2 has no bars, and its failure must not spoil the other
// two replies.
TEST_F(KLData, OneReadServesEveryAdjustmentAndAMissingOneIs400) {
    ASSERT_TRUE(m_client.Send(AskKL("0", "2", "1") + "\r\n" + AskKL("1", "2", "2") + "\r\n" +
                              AskKL("2", "2", "1") + "\r\n"));
    EXPECT_EQ(m_client.ReadMessage(), KLReply("0", "2", 299, 299));
    EXPECT_EQ(m_client.ReadMessage(), KLReply("1", "2", 298, 299));
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1011, "400", "数据读取失败！"));
    m_world.OnWindowThread([&] {
        EXPECT_EQ(m_world.host.Calls("GetKLData"), 3);
        // Counts the failed read of adjustment 2 as well, for which the fake allocated no array.
        EXPECT_EQ(m_world.host.Calls("FreeKLData"), 3);
    });
}

// After the first answer the store shrinks to bars 7 and 8 and loses adjustment 1. Older bars in
// the second reply, or a reply with bars in the third, would mean that data of an earlier read was
// kept.
TEST_F(KLData, AReadWithFewerBarsOrAdjustmentsLeavesNothingOfTheEarlierOne) {
    EXPECT_EQ(Ask(m_client, AskKL("0", "2", "1000")), KLReply("0", "2", 0, 299));
    m_world.OnWindowThread([&] {
        m_world.host.klData[{kTencent, 2, 0}] = {Bar(7), Bar(8)};
        m_world.host.klData.erase({kTencent, 2, 1});
    });
    EXPECT_EQ(Ask(m_client, AskKL("0", "2", "1000")), KLReply("0", "2", 7, 8));
    EXPECT_EQ(Ask(m_client, AskKL("1", "2", "1000")), QuoteReply(1011, "400", "数据读取失败！"));
}

// One row of the parameterized test. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct KLCheck {
    const char* name;
    std::string request;
    std::string reply;
};

// The rows rely on the fixture's data and subscriptions. The unknown stock row also has the
// refused KLType 5, and its 402 shows that the stock is looked up before the ranges are checked. A
// request without RehabType gets 402 as well, although its stock exists.
const KLCheck kKLChecks[] = {
    {"NumZero", AskKL("0", "2", "0"), QuoteReply(1011, "404", "参数错误！")},
    {"NumAboveAThousand", AskKL("0", "2", "1001"), QuoteReply(1011, "404", "参数错误！")},
    {"KLTypeFive", AskKL("0", "5", "10"), QuoteReply(1011, "404", "参数错误！")},
    {"KLTypeTen", AskKL("0", "10", "10"), QuoteReply(1011, "404", "参数错误！")},
    {"RehabThree", AskKL("3", "2", "10"), QuoteReply(1011, "404", "参数错误！")},
    {"RehabNegative", AskKL("-1", "2", "10"), QuoteReply(1011, "404", "参数错误！")},
    {"UnknownStockBeforeRanges", AskKL("0", "5", "10", "99999"), QuoteReply(1011, "402", "找不到股票！")},
    {"MissingRehabReadsNothingElse",
     QuoteRequest(1011, R"("KLType":"2","Market":"1","Num":"5","StockCode":"00700")"),
     QuoteReply(1011, "402", "找不到股票！")},
    {"KindOfTheKLineTypeNotSubscribed", AskKL("0", "3", "10"), QuoteReply(1011, "407", "股票未订阅！")},
};

// Inherits the K-line fixture, so each row runs against a fresh world and client.
class KLChecks : public KLData, public testing::WithParamInterface<KLCheck> {};

TEST_P(KLChecks, Answer) {
    EXPECT_EQ(Ask(m_client, GetParam().request), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Cases, KLChecks, testing::ValuesIn(kKLChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// The requests differ in adjustment alone, and a pull names just the stock and KLType, so one pull
// serves both. Minute data behaves otherwise: there the second request pulls again.
TEST_F(KLData, NotReadyIsPulledOnceAndAnsweredWhenReady) {
    m_world.OnWindowThread([&] { m_world.host.klReady.clear(); });
    ASSERT_TRUE(m_client.Send(AskKL("0", "2", "1") + "\r\n" + AskKL("1", "2", "1") + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 1; }));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    int cookie = 0;
    m_world.OnWindowThread([&] {
        cookie = m_world.host.pulls[0].cookie;
        EXPECT_EQ(m_world.host.pulls[0].klType, 2);
        m_world.host.klReady.insert({kTencent, 2});
        m_world.KL()->OnKLDataResult(cookie, 0);
    });
    EXPECT_EQ(m_client.ReadMessage(), KLReply("0", "2", 299, 299));
    EXPECT_EQ(m_client.ReadMessage(), KLReply("1", "2", 299, 299));
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.pulls.size(), 1u); });
}

TEST_F(KLData, RefusedPullIs400) {
    m_world.OnWindowThread([&] {
        m_world.host.klReady.clear();
        m_world.host.pullResult = 3;
    });
    EXPECT_EQ(Ask(m_client, AskKL("0", "2", "1")), QuoteReply(1011, "400", "拉取数据失败！"));
}

// The update names stock and KLType and carries no cookie, so the waiting request is found by that
// key. The data is marked as read once.
TEST_F(KLData, UpdateOfAWaitingKeyReadsAndMarks) {
    m_world.OnWindowThread([&] { m_world.host.klReady.clear(); });
    ASSERT_TRUE(m_client.Send(AskKL("0", "2", "1") + "\r\n"));
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.pulls.size() == 1; }));
    m_world.OnWindowThread([&] {
        m_world.host.klReady.insert({kTencent, 2});
        m_world.Info()->OnKLDataUpdate(kTencent, 2);
    });
    EXPECT_EQ(m_client.ReadMessage(), KLReply("0", "2", 299, 299));
    m_world.OnWindowThread([&] { EXPECT_EQ(m_world.host.Calls("MarkKLDataRead"), 1); });
}

}  // namespace
}  // namespace quotetest
