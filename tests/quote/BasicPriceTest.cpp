/*
 * Sends protocol 1001 requests over a real TCP connection to the server inside QuoteWorld and
 * compares each complete reply with expected text. The fixture freezes the clock and gives the
 * fake host one subscribed stock with a readable record. A test then removes the record, moves the
 * clock or reports an update, and checks what the waiting request receives. Host data is changed
 * through OnWindowThread, and the count of GetBasicPrice calls shows whether an answer needed a
 * fresh host read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

// The host's id for the stock, used as key in subscribed and basicPrices. The 1001 passed to
// QuoteRequest and QuoteReply is the protocol number, a separate value that happens to be equal.
constexpr INT64 kTencent = 1001;
const std::string kAsk00700 = QuoteRequest(1001, R"("Market":"1","StockCode":"00700")");

// These numbers are repeated as text in DataReply, so a change here must be made there too. Volume
// and Turnover exceed 32 bits, which makes a truncated value show up in the reply. Reserved has no
// counterpart in the reply.
const HostBasicPriceRecord kRecord = {.Open = 350000,
                                      .LastClose = 348000,
                                      .CurPrice = 352000,
                                      .High = 355000,
                                      .Low = 349000,
                                      .Reserved = 0,
                                      .Volume = 12345678901,
                                      .Turnover = 4321000000000,
                                      .Time = 1496280600,
                                      .LotSize = 100};

// Builds the expected success reply, with keys in alphabetical order and numbers written as
// strings. PriceSpread is the one price not taken from kRecord: it comes from host.priceSpread,
// set to 200 in SetUp.
std::string DataReply(std::string_view code = "00700", std::string_view version = "1") {
    std::string text =
        QuoteReply(1001, "0", "",
                   R"({"Close":"352000","CurPrice":"352000","High":"355000","LastClose":"348000",)"
                   R"("LotSize":"100","Low":"349000","Market":"1","Open":"350000","PriceSpread":"200",)"
                   R"("StockCode":")" +
                       std::string(code) +
                       R"(","Time":"1496280600","Turnover":"4321000000000","Volume":"12345678901"})");
    // QuoteReply's text carries Version 1, and the 13 characters replaced are the quoted key (9),
    // the colon (1) and the quoted digit (3). If that text were not found, replace would throw
    // std::out_of_range.
    return text.replace(text.find(R"("Version":"1")"), 13, R"("Version":")" + std::string(version) + "\"");
}

class BasicPrice : public testing::Test {
protected:
    void SetUp() override {
        // Waits end when the test moves the clock, not when this machine has run long enough.
        m_world.FreezeClock();
        // Both the subscription and the record are needed for an immediate answer. Without the
        // first the reply is 407, and without the second the request waits.
        m_world.OnWindowThread([&] {
            m_world.host.subscribed.insert({kTencent, 1});
            m_world.host.basicPrices[kTencent] = kRecord;
            m_world.host.priceSpread = 200;
        });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // dead connection.
        ASSERT_TRUE(m_client.Connected());
    }
    // The count is written to a local captured by reference, so this relies on OnWindowThread
    // having run the function by the time it returns.
    int HostReads() {
        int reads = 0;
        m_world.OnWindowThread([&] { reads = m_world.host.Calls("GetBasicPrice"); });
        return reads;
    }
    // Makes later host reads fail while the subscription stays, so a request is accepted and waits
    // instead of being refused with 407.
    void ForgetHostRecord() {
        m_world.OnWindowThread([&] { m_world.host.basicPrices.clear(); });
    }

    // Must stay declared before m_client, whose initializer asks it for the port. Members are
    // destroyed in reverse order, so the client goes before the server.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
};

TEST_F(BasicPrice, SubscribedStockIsAnsweredWithTheHostsRecord) {
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
}

TEST_F(BasicPrice, ReplyEchoesTheRequestsVersion) {
    EXPECT_EQ(
        Ask(m_client, R"({"Version":"2","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})"),
        DataReply("00700", "2"));
}

// Guards against sending the first reply's text again: the stock and its data are unchanged, but
// the second reply must carry Version 2.
TEST_F(BasicPrice, LaterAskWithAnotherVersionEchoesItsOwn) {
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
    EXPECT_EQ(
        Ask(m_client, R"({"Version":"2","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})"),
        DataReply("00700", "2"));
}

TEST_F(BasicPrice, LaterAskGetsAVolumeThatMovedWithoutAnUpdate) {
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
    // Only the host's record changes and OnBasicPriceUpdate is not called, so the new volume can
    // reach the reply only through another host read.
    m_world.OnWindowThread([&] { m_world.host.basicPrices[kTencent].Volume = 12345678902; });
    std::string moved = DataReply();
    moved.replace(moved.find("12345678901"), 11, "12345678902");
    EXPECT_EQ(Ask(m_client, kAsk00700), moved);
}

// A wrong Market, a Market sent as a JSON number and a missing body all end in the same 402 as an
// unknown code. A Version that is a number or absent gets no answer.
const AnswerCase kErrorCases[] = {
    {"UnknownStockIsNotFound", QuoteRequest(1001, R"("Market":"1","StockCode":"99999")"),
     QuoteReply(1001, "402", "找不到股票！")},
    {"MissingBodyFindsNoStock", R"({"Version":"1","Protocol":"1001"})",
     QuoteReply(1001, "402", "找不到股票！")},
    {"MarketAsNumberFindsNoStock", QuoteRequest(1001, R"("Market":1,"StockCode":"00700")"),
     QuoteReply(1001, "402", "找不到股票！")},
    {"MarketOfAnotherStockFindsNoStock", QuoteRequest(1001, R"("Market":"2","StockCode":"00700")"),
     QuoteReply(1001, "402", "找不到股票！")},
    {"NumericVersionIsNotAnswered", R"({"Version":1,"Protocol":"1001","ReqParam":{}})", ""},
    {"MissingVersionIsNotAnswered", R"({"Protocol":"1001","ReqParam":{}})", ""},
};

class BasicPriceErrors : public BasicPrice, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BasicPriceErrors, Answer) {
    ExpectAnswer(m_client, GetParam());
    // These requests are settled before the price is read, although a readable record is in place.
    EXPECT_EQ(HostReads(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BasicPriceErrors, testing::ValuesIn(kErrorCases), CaseName);

// A refusal must not stick: once the subscription is back, the same request on the same connection
// gets data.
TEST_F(BasicPrice, UnsubscribedStockGets407AndTheNextRequestAsksAgain) {
    m_world.OnWindowThread([&] { m_world.host.subscribed.clear(); });
    EXPECT_EQ(Ask(m_client, kAsk00700), QuoteReply(1001, "407", "股票未订阅！"));
    EXPECT_EQ(HostReads(), 0);
    m_world.OnWindowThread([&] { m_world.host.subscribed.insert({kTencent, 1}); });
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
}

TEST_F(BasicPrice, RequestsWaitingTogetherShareOneHostReadAndKeepTheirOwnCodes) {
    const std::string longCode = "00700ABCDEFGHIJKLMNO";  // looked up under its first 15 bytes
    m_world.OnWindowThread([&] { m_world.host.stocks.push_back({7007, 1, L"00700ABCDEFGHIJ"}); });
    m_world.OnWindowThread([&] {
        m_world.host.subscribed.insert({7007, 1});
        m_world.host.basicPrices[7007] = kRecord;
    });
    const std::string askLong = QuoteRequest(1001, R"("Market":"1","StockCode":")" + longCode + "\"");
    // One write carries both requests, so they can wait together and be served by a single read.
    ASSERT_TRUE(m_client.Send(askLong + "\r\n" + askLong + "\r\n"));
    // The reply repeats the full 20-byte code from the request, not the 15-byte code the host
    // knows.
    EXPECT_EQ(m_client.ReadMessage(), DataReply(longCode));
    EXPECT_EQ(m_client.ReadMessage(), DataReply(longCode));
    EXPECT_EQ(HostReads(), 1);
}

// Requests that wait together for one stock, each answered with its own Version and StockCode in arrival
// order (both long codes are looked up under the same first 15 bytes).
struct TogetherCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> asks;  // Version, StockCode
};

const std::string kLongCode = "00700ABCDEFGHIJKLMNO";
const std::string kOtherLongCode = "00700ABCDEFGHIJXYZ";

// The rows put a differing request between, or after, equal ones. With versions 1, 2, 1 the third
// reply must return to Version 1, so text built for a neighbour cannot be reused unchecked.
const TogetherCase kTogetherCases[] = {
    {"EqualRequestsEachGetTheReply", {{"1", kLongCode}, {"1", kLongCode}, {"1", kLongCode}}},
    {"AnotherVersionBetweenEqualOnesGetsItsOwn", {{"1", kLongCode}, {"2", kLongCode}, {"1", kLongCode}}},
    {"AnotherCodeOfTheStockGetsItsOwn", {{"1", kLongCode}, {"1", kOtherLongCode}, {"1", kLongCode}}},
    {"ChangeAfterARunOfEqualOnes", {{"3", kLongCode}, {"3", kLongCode}, {"3", kOtherLongCode}}},
};

class BasicPriceTogether : public BasicPrice, public testing::WithParamInterface<TogetherCase> {};

TEST_P(BasicPriceTogether, EachReplyIsTheRequestsOwn) {
    m_world.OnWindowThread([&] {
        m_world.host.stocks.push_back({7007, 1, L"00700ABCDEFGHIJ"});
        m_world.host.subscribed.insert({7007, 1});
        m_world.host.basicPrices[7007] = kRecord;
    });
    std::string lines;
    for (const auto& [version, code] : GetParam().asks) {
        lines += R"({"Version":")" + version +
                 R"(","Protocol":"1001","ReqParam":{"Market":"1","StockCode":")" + code + R"("}})" + "\r\n";
    }
    // Sent as one block so that the three requests wait together, which the single host read
    // checked at the end depends on.
    ASSERT_TRUE(m_client.Send(lines));
    for (const auto& [version, code] : GetParam().asks)
        EXPECT_EQ(m_client.ReadMessage(), DataReply(code, version));
    EXPECT_EQ(HostReads(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BasicPriceTogether, testing::ValuesIn(kTogetherCases),
                         [](const testing::TestParamInfo<TogetherCase>& info) { return info.param.name; });

TEST_F(BasicPrice, FailedReadWaitsForTheHostsUpdate) {
    ForgetHostRecord();
    ASSERT_TRUE(m_client.Send(kAsk00700 + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // The record is still missing and the frozen clock rules out a timeout, so this sweep must
    // leave the request waiting.
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "answered by a sweep";
    // The record is stored before the update is reported, because the update is what makes the
    // server read again.
    m_world.OnWindowThread([&] {
        m_world.host.basicPrices[kTencent] = kRecord;
        m_world.Info()->OnBasicPriceUpdate(kTencent);
    });
    EXPECT_EQ(m_client.ReadMessage(), DataReply());
}

// With no request waiting, an update must not cost a host read.
TEST_F(BasicPrice, UpdateOfAStockNobodyAsksForReadsNothing) {
    m_world.OnWindowThread([&] { m_world.Info()->OnBasicPriceUpdate(kTencent); });
    EXPECT_EQ(HostReads(), 0);
}

TEST_F(BasicPrice, NoDataForMoreThanTenSecondsIs502) {
    ForgetHostRecord();
    ASSERT_TRUE(m_client.Send(kAsk00700 + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    // Its arrival time is taken before the host is read.
    ASSERT_TRUE(m_world.WaitUntil([&] { return m_world.host.Calls("GetBasicPrice") > 0; }));
    // Lands exactly on the limit, where the request must still be waiting. One more millisecond
    // makes it too old.
    m_world.AdvanceClock(kRequestLifeMs);
    // Silence proves something only after a sweep has seen the request at this clock value.
    ASSERT_TRUE(m_world.WaitForTimerTick(kSweepTimer));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "answered after exactly ten seconds";
    m_world.AdvanceClock(1);
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1001, "502", "请求超时！"));
}

TEST_F(BasicPrice, FailedReadIsAnsweredFromTheRecordOfTheLastMinute) {
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
    ForgetHostRecord();
    // 59 seconds is still inside the minute for which an answered record may stand in for a failed
    // read.
    m_world.AdvanceClock(59000);
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
    // The second ask did try the host first, and the kept record was used only after that read
    // failed.
    EXPECT_EQ(HostReads(), 2);
}

TEST_F(BasicPrice, RecordExpiresAMinuteAfterItsLastAnswer) {
    EXPECT_EQ(Ask(m_client, kAsk00700), DataReply());
    ForgetHostRecord();
    m_world.AdvanceClock(kAnswerLifeMs + 1);
    // Lets the expiry timer run with the moved clock before the next ask, which then finds no
    // record to fall back on and ends in 502.
    ASSERT_TRUE(m_world.WaitForTimerTick(kExpiryTimer));
    ASSERT_TRUE(m_client.Send(kAsk00700 + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client)) << "answered from the expired record";
    m_world.AdvanceClock(kRequestLifeMs + 1);
    EXPECT_EQ(m_client.ReadMessage(), QuoteReply(1001, "502", "请求超时！"));
}

TEST_F(BasicPrice, ClosedConnectionIsDroppedWhileOthersAreStillAnswered) {
    ForgetHostRecord();
    testsupport::TcpClient other(m_world.Port());
    ASSERT_TRUE(m_client.Send(kAsk00700 + "\r\n"));
    ASSERT_TRUE(other.Send(kAsk00700 + "\r\n"));
    EXPECT_TRUE(NothingBeforeMarkers(m_client));
    EXPECT_TRUE(NothingBeforeMarkers(other));
    m_client.Close();
    // The close must have reached the server before the update arrives, or the test would not show
    // how a dropped connection's request is treated.
    ASSERT_TRUE(m_world.WaitUntil([&] { return !m_world.host.closedSockets.empty(); }));
    m_world.OnWindowThread([&] {
        m_world.host.basicPrices[kTencent] = kRecord;
        m_world.Info()->OnBasicPriceUpdate(kTencent);
    });
    EXPECT_EQ(other.ReadMessage(), DataReply());
    // The remaining client gets one reply only, not a second one for the request of the closed
    // connection.
    EXPECT_TRUE(NothingBeforeMarkers(other));
}

}  // namespace
}  // namespace quotetest
