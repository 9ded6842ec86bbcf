/*
 * Drives requests 1026 (the plates of a plate set) and 1027 (the members of a plate) through a TCP
 * client against a server whose host is a fake, and compares whole reply texts. A request is
 * answered at once when the host already holds the list; otherwise a fetch is started and the
 * request waits under the cookie the host gave it. It then ends through an outcome callback, a
 * periodic sweep that finds the list readable, or a timeout. Tests set host state on the window
 * thread, before the outcome that is to find it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

constexpr INT64 kTencent = 1001;
constexpr INT64 kWarrant = 4004;
constexpr INT64 kHangSengPlate = 8001;
constexpr INT64 kEnterprisesPlate = 8002;
constexpr INT64 kUndescribedPlate = 8003;
// SetUp registers no stock with this id; the member list test expects it to be left out of the
// reply.
constexpr INT64 kUndescribedStock = 9999;
constexpr INT64 kMainBoardSet = 9700000;  // market 1, PlateClass 1

// Both values are text, so that cases can send what no int could carry, such as "HK" or
// "99999999999".
std::string AskPlateset(std::string_view market, std::string_view plateClass) {
    return QuoteRequest(
        1026, R"("PlateClass":")" + std::string(plateClass) + R"(","Market":")" + std::string(market) + "\"");
}

const std::string kAskMainBoard = AskPlateset("1", "1");
const std::string kAskHangSengMembers = QuoteRequest(1027, R"("Market":"1","StockCode":"BK1001")");

// Replies are compared byte for byte, so the order of the keys counts here as much as their
// values. StockID is kHangSengPlate as text.
const std::string kHangSengItem =
    R"({"Market":"1","StockCode":"BK1001","StockID":"8001","StockName":"恒指成份股"})";
const std::string kEnterprisesItem =
    R"({"Market":"1","StockCode":"BK1002","StockID":"8002","StockName":"国企指数"})";

// The items go in as raw JSON: a caller passes the brackets itself, or "null" for a reply without
// plates.
std::string PlatesetReply(std::string_view market, std::string_view plateClass, std::string_view items) {
    return QuoteReply(1026, "0", "",
                      R"({"Market":")" + std::string(market) + R"(","PlateClass":")" +
                          std::string(plateClass) + R"(","PlatesetIDsArr":)" + std::string(items) + "}");
}

class Plates : public testing::Test {
protected:
    // kUndescribedPlate is entered both as a stock and as undescribed, so the host has the id but
    // gives no description of it.
    void SetUp() override {
        m_world.OnWindowThread([&] {
            FakeQuoteHost& host = m_world.host;
            host.stocks.push_back({kHangSengPlate, 1, L"BK1001", L"恒指成份股"});
            host.stocks.push_back({kEnterprisesPlate, 1, L"BK1002", L"国企指数"});
            host.stocks.push_back({kUndescribedPlate, 1, L"BK1003"});
            // The last three values come back in the 1027 reply as StockType 4, StockChildType 2
            // and the owner 00700.
            host.stocks.push_back({kWarrant, 1, L"12345", L"腾讯认购证", 4, 2, kTencent});
            host.undescribed.insert(kUndescribedPlate);
        });
        ASSERT_TRUE(m_client.Connected());
    }

    // The undescribed plate stands between the two others, so a reply that skips it must also
    // close the gap between the commas.
    void MakeReadable(INT64 platesetId) {
        m_world.OnWindowThread([&] {
            m_world.host.platesets[platesetId] = {kHangSengPlate, kUndescribedPlate, kEnterprisesPlate};
        });
    }

    // Sends the request and waits for its fetch; the cookie the host gave it.
    int AskAndWaitForFetch(const std::string& request) {
        // The count from before the send is what tells a new fetch from an old one. For a second
        // request the list already holds the first fetch, and waiting for a non-empty list would
        // return the first cookie again.
        std::size_t before = 0;
        m_world.OnWindowThread([&] { before = m_world.host.plateFetches.size(); });
        if (!m_client.Send(request + "\r\n")) return 0;
        int cookie = 0;
        // The cookie stays 0 if no new fetch turns up in time, the same value as after a failed
        // send.
        m_world.WaitUntil([&] {
            if (m_world.host.plateFetches.size() == before) return false;
            cookie = m_world.host.plateFetches.back().cookie;
            return true;
        });
        return cookie;
    }

    // Delivers the host's outcome for a 1026 fetch, 0 meaning success. Fetches for 1027 report
    // through OnPlateSubIDsResult instead.
    void Outcome(int result, int cookie) {
        m_world.OnWindowThread([&] { m_world.Info()->OnPlatesetIDsResult(result, cookie); });
    }

    int Fetches() {
        int fetches = 0;
        m_world.OnWindowThread([&] { fetches = static_cast<int>(m_world.host.plateFetches.size()); });
        return fetches;
    }

    // The world is declared before the client because the client's initializer needs its port; the
    // client is also destroyed first.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

struct PlatesetCase {
    const char* name;
    const char* market;
    const char* plateClass;
    INT64 platesetId;  // asked of the host; 0: 402 without asking
};

// Markets 1, 5 and 6 share one row of ids, and so do 3 and 4: market 4 with class 2 gives 9700602,
// just as market 3 does. An id of -1 is still asked of the host, while 0 stands for a pair that
// has no set.
const PlatesetCase kPlatesetCases[] = {
    {"HongKongAll", "1", "0", 9700009},
    {"HongKongMainBoard", "1", "1", 9700000},
    {"HongKongClassTwoIsMinusOne", "1", "2", -1},
    {"HongKongClassThree", "1", "3", 9700001},
    {"UsMainBoard", "2", "1", 9700300},
    {"UsClassTwoIsMinusOne", "2", "2", -1},
    {"ShanghaiClassTwo", "3", "2", 9700602},
    {"ShenzhenSharesTheRowOfShanghai", "4", "2", 9700602},
    {"ShenzhenClassZero", "4", "0", 9700609},
    {"MarketFiveUsesHongKongsRow", "5", "1", 9700000},
    {"MarketSixUsesHongKongsRow", "6", "3", 9700001},
    {"MarketSevenHasNoSet", "7", "0", 0},
    {"MarketZeroHasNoSet", "0", "0", 0},
    {"NegativeMarketHasNoSet", "-1", "1", 0},
    {"ClassFourHasNoSet", "1", "4", 0},
    {"NegativeClassHasNoSet", "1", "-1", 0},
    {"HugeMarketHasNoSet", "99999999999", "1", 0},
    {"TextMarketReadsAsZero", "HK", "1", 0},
};

class PlatesetIds : public Plates, public testing::WithParamInterface<PlatesetCase> {};

// The fetch is refused, so every case is answered at once and names the set it asked for.
TEST_P(PlatesetIds, SetAskedOfTheHost) {
    // Any outcome would otherwise have to be delivered by hand; a non-zero fetch result ends the
    // request with 400 right away.
    m_world.OnWindowThread([&] { m_world.host.plateFetchResult = 3; });
    const PlatesetCase& row = GetParam();
    const auto reply = Ask(m_client, AskPlateset(row.market, row.plateClass));
    if (row.platesetId == 0) {
        EXPECT_EQ(reply, QuoteReply(1026, "402", "找不到对应的板块集合！"));
        EXPECT_EQ(Fetches(), 0);
        m_world.OnWindowThread([&] { EXPECT_TRUE(m_world.host.plateListReads.empty()); });
        return;
    }
    EXPECT_EQ(reply, QuoteReply(1026, "400", "拉取数据失败！"));
    m_world.OnWindowThread([&] {
        // The fatal check leaves the lambda when the count is wrong, so the next line does not
        // index an empty vector.
        ASSERT_EQ(m_world.host.plateFetches.size(), 1u);
        EXPECT_EQ(m_world.host.plateFetches[0].groupId, row.platesetId);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatesetIds, testing::ValuesIn(kPlatesetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Market 1 with class 0 has the set 9700009, so a 402 here shows that a missing class is not the
// same as class "0" beside a market that was read.
TEST_F(Plates, RequestWithoutPlateClassReadsNoMarketEither) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1026, R"("Market":"1")")),
              QuoteReply(1026, "402", "找不到对应的板块集合！"));
}

TEST_F(Plates, RequestWithoutVersionGetsNoReply) {
    ASSERT_TRUE(m_client.Send(R"({"Protocol":"1026","ReqParam":{"PlateClass":"1","Market":"1"}})"
                              "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

TEST_F(Plates, ListTheHostHoldsIsAnsweredWithoutFetchLeavingOutUndescribedPlates) {
    MakeReadable(kMainBoardSet);
    EXPECT_EQ(Ask(m_client, kAskMainBoard),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
    EXPECT_EQ(Fetches(), 0);
}

// With the one plate left out the request still succeeds, and the array is written as null, not as
// [].
TEST_F(Plates, ListWithoutDescribablePlatesIsAnEmptySuccess) {
    m_world.OnWindowThread([&] { m_world.host.platesets[kMainBoardSet] = {kUndescribedPlate}; });
    EXPECT_EQ(Ask(m_client, kAskMainBoard), PlatesetReply("1", "1", "null"));
}

TEST_F(Plates, SecondReadIsBoundedByItsBufferWhenTheHostReportsMore) {
    MakeReadable(kMainBoardSet);
    // The host now reports more entries than the list holds, and the reply must still consist of
    // the two describable plates.
    m_world.OnWindowThread([&] { m_world.host.plateListGrowth = 1000; });
    EXPECT_EQ(Ask(m_client, kAskMainBoard),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
}

TEST_F(Plates, SuccessfulFetchAnswersEveryRequestWhoseListIsNowReadable) {
    const int first = AskAndWaitForFetch(kAskMainBoard);
    const int second = AskAndWaitForFetch(AskPlateset("2", "1"));
    ASSERT_NE(first, second);
    MakeReadable(kMainBoardSet);
    MakeReadable(9700300);
    // Success is not matched by cookie: the outcome names the second fetch, yet the first request
    // is answered too, and before the second.
    Outcome(0, second);
    EXPECT_EQ(m_client.ReadMessage(),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
    EXPECT_EQ(m_client.ReadMessage(),
              PlatesetReply("2", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
}

TEST_F(Plates, FailedFetchAnswersOnlyTheRequestWithItsCookie) {
    const int first = AskAndWaitForFetch(kAskMainBoard);
    const int second = AskAndWaitForFetch(AskPlateset("2", "1"));
    Outcome(5, second);
    // This text has no closing mark, unlike the "拉取数据失败！" sent when the host refuses the fetch at
    // once.
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1026, "400", "拉取数据失败"));
    Outcome(5, second);  // already answered: nothing more
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    MakeReadable(kMainBoardSet);
    // The first request outlived the failure of the second, so it can still be answered here.
    Outcome(0, first);
    EXPECT_EQ(m_client.ReadMessage(),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
}

TEST_F(Plates, FailureOutcomeWithCookieZeroMatchesNothing) {
    // The host starts the fetch but hands out no cookie, so the request waits with 0. A failure
    // for cookie 0 must not be taken as its own; the request stays open and a sweep answers it
    // once the list is readable.
    m_world.OnWindowThread([&] { m_world.host.plateFetchWritesCookie = false; });
    EXPECT_EQ(AskAndWaitForFetch(kAskMainBoard), 0);
    Outcome(5, 0);
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    MakeReadable(kMainBoardSet);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
}

TEST_F(Plates, SweepAnswersAListThatBecameReadableWithoutAnOutcome) {
    AskAndWaitForFetch(kAskMainBoard);
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    MakeReadable(kMainBoardSet);
    // No outcome is delivered, so the wait has to be long enough for a sweep to come round.
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)),
              PlatesetReply("1", "1", "[" + kHangSengItem + "," + kEnterprisesItem + "]"));
}

TEST_F(Plates, ListNeverReadableTimesOutWithItsCookieInTheDebugLine) {
    testing::internal::CaptureStderr();
    m_world.FreezeClock();
    const int cookie = AskAndWaitForFetch(kAskMainBoard);
    m_world.AdvanceClock(kRequestLifeMs);
    // Waiting for a tick proves that a sweep ran at exactly the age limit; without it the silence
    // below would show nothing. The limit itself is still in time, and one more millisecond is too
    // late.
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "a sweep answered it after exactly ten seconds";
    m_world.AdvanceClock(1);
    EXPECT_EQ(m_client.ReadMessage(std::chrono::seconds(2)), QuoteReply(1026, "502", "请求超时！"));
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    // The added newline lets the search demand a whole line even when the message is the first
    // output captured.
    EXPECT_NE(("\n" + debugOutput).find("\nreq timeout, cookie=" + std::to_string(cookie) + "\n"),
              std::string::npos)
        << debugOutput;
    // The request is gone after its timeout, so a late failure with its cookie must not produce a
    // second reply.
    Outcome(5, cookie);
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
}

// An unknown code and a missing code end alike, and neither starts a fetch.
TEST_F(Plates, UnknownPlateIsNotFound) {
    EXPECT_EQ(Ask(m_client, QuoteRequest(1027, R"("Market":"1","StockCode":"BK9999")")),
              QuoteReply(1027, "402", "找不到板块！"));
    EXPECT_EQ(Ask(m_client, QuoteRequest(1027, R"("Market":"1")")), QuoteReply(1027, "402", "找不到板块！"));
    EXPECT_EQ(Fetches(), 0);
}

TEST_F(Plates, PlateMembersCarryTheirUnderlying) {
    m_world.OnWindowThread([&] {
        // The id without a description sits in the middle and is dropped. The warrant names its
        // owner as market 1, 00700; the stock without an owner gets market "0" and an empty code.
        m_world.host.plates[kHangSengPlate] = {kWarrant, kUndescribedStock, kTencent};
    });
    EXPECT_EQ(
        Ask(m_client, kAskHangSengMembers),
        QuoteReply(
            1027, "0", "",
            R"({"Market":"1","PlateSubIDsArr":[)"
            R"({"LotSize":"100","Market":"1","OwnerMarketType":"1","OwnerStockCode":"00700","StockChildType":"2",)"
            R"("StockCode":"12345","StockName":"腾讯认购证","StockType":"4"},)"
            R"({"LotSize":"100","Market":"1","OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"0",)"
            R"("StockCode":"00700","StockName":"名称","StockType":"0"}],"StockCode":"BK1001"})"));
}

TEST_F(Plates, PlateMembersAreFetchedThroughTheirOwnCallback) {
    const int cookie = AskAndWaitForFetch(kAskHangSengMembers);
    m_world.OnWindowThread([&] {
        EXPECT_EQ(m_world.host.plateFetches.back().what, "sub");
        EXPECT_EQ(m_world.host.plateFetches.back().groupId, kHangSengPlate);
        // The cookie is right but the callback belongs to 1026, so the 1027 request must stay open
        // until OnPlateSubIDsResult reports the same cookie.
        m_world.Info()->OnPlatesetIDsResult(5, cookie);  // the other handler's outcome
    });
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    m_world.OnWindowThread([&] { m_world.Info()->OnPlateSubIDsResult(5, cookie); });
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1027, "400", "拉取数据失败"));
}

}  // namespace
}  // namespace quotetest
