// How the host's answers become replies, driven by scripted trading services that answer exactly as told:
// error codes of both widths and the host's texts, the order as the host knows it, local ids converted
// while another request for the same order waits, unlock results other than success, and answers that come
// after the 502.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TradeTestKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

class TradeHostAnswer : public e2e::TradeRig {
protected:
    Fields Place(int env, int cookie) { return e2e::PlaceFields(env, cookie, "00700", 350000, 100); }
};

struct ErrCase {
    std::string name;
    int err;  // as the HK host passes it
    int svrResult;
    bool hostText;  // the host has a text for the code
    std::string errCode;
    std::string errDesc;
};

class TradeHKErrors : public TradeHostAnswer, public testing::WithParamInterface<ErrCase> {};

TEST_P(TradeHKErrors, TheReplyCarriesTheHostsCodeAndItsText) {
    const ErrCase& c = GetParam();
    if (c.hostText) m_book.SetErrDesc(5, L"资金不足");
    Send(TradeRequest(6003, Place(1, 4)));
    const int cookie = m_book.WaitForCookie("PlaceOrder");
    ASSERT_NE(cookie, 0);
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnPlaceOrder(1, cookie, c.svrResult, 77, c.err); });
    EXPECT_EQ(Read(), e2e::QuoteReply(6003, c.errCode, c.errDesc,
                                      e2e::JsonObject(With(e2e::kPlaceOrderBody,
                                                           {{"Cookie", "4"},
                                                            {"EnvType", "1"},
                                                            {"LocalID", "77"},
                                                            {"SvrResult", std::to_string(c.svrResult)}}))));
}

INSTANTIATE_TEST_SUITE_P(Answers, TradeHKErrors,
                         testing::Values(ErrCase{"Success", 0, 0, false, "0", ""},
                                         ErrCase{"ResultWithoutCode", 0, 1, false, "0", "发送请求失败!"},
                                         ErrCase{"CodeWithText", 5, -1, true, "5", "资金不足"},
                                         ErrCase{"CodeWithoutText", 5, -1, false, "5", "发送请求失败!"},
                                         ErrCase{"OnlyTheLow16BitsCount", 0x10005, -1, true, "5", "资金不足"},
                                         ErrCase{"HighBitsAloneAreNoCode", 0x10000, 0, false, "0", ""}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TradeHostAnswer, AUSCodeInTheUpperHalfIsACode) {
    Unlock();
    Send(TradeRequest(7003, With(Place(0, 4), {{"StockCode", "QLTX"}})));
    const int cookie = m_book.WaitForCookie("USPlaceOrder");
    ASSERT_NE(cookie, 0);
    AnswerUS([&](ITradeCallBack_US& us) { us.OnPlaceOrder(cookie, -1, 78, INT64{5} << 32); });
    EXPECT_EQ(Read(), TradeReply(7003, INT64{5} << 32, "发送请求失败!",
                                 With(e2e::kPlaceOrderBody,
                                      {{"Cookie", "4"}, {"LocalID", "78"}, {"SvrResult", "-1"}})));
}

// The host knows the order at once: the reply shows it, the average price in thousandths rounded half away.
TEST_F(TradeHostAnswer, AnHKReplyShowsTheOrderTheHostKnows) {
    HostOrderRecord order = e2e::MakeOrder(9001, 2);
    order.DealtQty = 40;
    order.DealtAvgPrice = 10.0005;
    order.ErrCode = 12;
    m_book.SetOrder(1, order);
    m_book.SetSvrOrderID(1, 77, 9001);
    Send(TradeRequest(6003, Place(1, 4)));
    const int cookie = m_book.WaitForCookie("PlaceOrder");
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnPlaceOrder(1, cookie, 0, 77, 0); });
    EXPECT_EQ(Read(), TradeReply(6003, 0, "",
                                 Fields{{"Cookie", "4"},
                                        {"DealtAvgPrice", "10001"},
                                        {"DealtQty", "40"},
                                        {"EnvType", "1"},
                                        {"ErrCode", "12"},
                                        {"LocalID", "77"},
                                        {"OrderID", "9001"},
                                        {"OrderSide", "0"},
                                        {"OrderType", "0"},
                                        {"Price", "350000"},
                                        {"Qty", "100"},
                                        {"Status", "2"},
                                        {"StockCode", "00700"},
                                        {"StockName", "腾华控股"},
                                        {"SubmitedTime", "1700000000"},
                                        {"SvrResult", "0"},
                                        {"UpdatedTime", "1700000000"}}));
}

// A request that names the order by both ids has gone to the host when the conversion of another request
// for the same local id ends: only the converted one is sent, and each answer finds its own request.
TEST_F(TradeHostAnswer, AConversionSendsOnlyTheRequestsNotSentYet) {
    Unlock();
    m_book.SetStatus(0, 9001, 1);
    const Fields both = {{"EnvType", "0"},  {"Cookie", "4"},     {"OrderID", "9001"},
                         {"LocalID", "77"}, {"Price", "350200"}, {"Qty", "100"}};
    Send(TradeRequest(6005, both));
    const int sentFirst = m_book.WaitForCookie("ChangeOrder");
    ASSERT_NE(sentFirst, 0);
    Send(TradeRequest(6005, With(both, {{"Cookie", "5"}, {"OrderID", "0"}})));
    ASSERT_TRUE(m_book.WaitForCount("GetSvrOrderID", 2));
    m_book.SetSvrOrderID(0, 77, 9001);
    const int sentSecond = m_book.WaitForCookie("ChangeOrder", 2);
    ASSERT_NE(sentSecond, 0);
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnChangeOrder(0, sentSecond, 0, 0, 0); });
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnChangeOrder(0, sentFirst, 0, 0, 0); });
    const Fields body = {
        {"Cookie", "5"}, {"EnvType", "0"}, {"LocalID", "77"}, {"OrderID", "9001"}, {"SvrResult", "0"}};
    EXPECT_EQ(Read(), TradeReply(6005, 0, "", body));
    EXPECT_EQ(Read(), TradeReply(6005, 0, "", With(body, {{"Cookie", "4"}})));
    EXPECT_EQ(ReadUntilProbe(), "");
    EXPECT_EQ(m_book.Count("ChangeOrder"), 2u);
}

// Two requests for one unknown local id share one conversion: each retry tick asks the host once, and both
// go to the host once it ends.
TEST_F(TradeHostAnswer, RequestsForOneLocalIdShareOneConversion) {
    Unlock();
    m_book.SetStatus(0, 9001, 1);
    const Fields cancel = {{"EnvType", "0"}, {"Cookie", "4"}, {"LocalID", "77"}, {"SetOrderStatus", "5"}};
    Send(TradeRequest(6004, cancel));
    Send(TradeRequest(6004, With(cancel, {{"Cookie", "5"}})));
    ASSERT_TRUE(m_book.WaitForCount("GetSvrOrderID", 6));
    m_book.SetSvrOrderID(0, 77, 9001);
    ASSERT_TRUE(m_book.WaitForCount("SetOrderStatus", 2));
    const auto asked = m_book.CallsOf("GetSvrOrderID");
    // The first two were asked as the requests came; the ticks follow 100 ms apart, one question each.
    for (std::size_t i = 3; i < asked.size(); ++i)
        EXPECT_GT(asked[i].at - asked[i - 1].at, std::chrono::milliseconds(40)) << i;
    for (const e2e::FakeTradeCall& call : m_book.CallsOf("SetOrderStatus"))
        EXPECT_EQ(call.numbers, (std::vector<long long>{0, 9001, 5}));
    EXPECT_EQ(ReadUntilProbe(), "");
}

TEST_F(TradeHostAnswer, AnUnlockWithAnErrorCodeUnlocksNothing) {
    m_book.SetErrDesc(1101, L"交易密码错误");
    Send(TradeRequest(6006, {{"Cookie", "3"}, {"Password", "x"}}));
    const int cookie = m_book.WaitForCookie("UnlockTrade");
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnUnlockTrade(cookie, 0, 1101); });
    AnswerUS([&](ITradeCallBack_US& us) { us.OnUnlockTrade(cookie, 0, 1101); });
    EXPECT_EQ(Read(), TradeReply(6006, 1101, "交易密码错误", Fields{{"Cookie", "3"}, {"SvrResult", "0"}}));
    Send(TradeRequest(7003, With(Place(0, 5), {{"StockCode", "QLTX"}})));
    EXPECT_EQ(Read(), TradeReply(7003, 400, "请重新解锁！",
                                 With(e2e::kPlaceOrderBody, {{"Cookie", "5"}, {"SvrResult", "-1"}})));
}

// A subscription waiting for the unlock runs only on a success; result 2 leaves it to run out.
TEST_F(TradeHostAnswer, AWaitingSubscriptionIsNotRunByAnUnlockThatIsNoSuccess) {
    Send(TradeRequest(6100, {{"Cookie", "3"},
                             {"EnvType", "0"},
                             {"OrderID", ""},
                             {"SubOrder", "1"},
                             {"SubDeal", "0"},
                             {"FirstPush", "0"}}));
    Send(TradeRequest(6006, {{"Cookie", "4"}, {"Password", "x"}}));
    const int cookie = m_book.WaitForCookie("UnlockTrade");
    AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnUnlockTrade(cookie, 2, 0); });
    AnswerUS([&](ITradeCallBack_US& us) { us.OnUnlockTrade(cookie, 2, 0); });
    EXPECT_EQ(Read(), TradeReply(6006, 0, "发送请求失败!", Fields{{"Cookie", "4"}, {"SvrResult", "2"}}));
    EXPECT_EQ(Client().ReadMessage(std::chrono::seconds(6)),
              TradeReply(6100, 400, "请重新解锁！", std::nullopt));
}

// After the 502 a host answer sends nothing more; an unlock answer still unlocks the connection.
TEST_F(TradeHostAnswer, AnswersAfterTheTimeOutSendNothingButAnUnlockStillCounts) {
    Send(TradeRequest(6006, {{"Cookie", "3"}, {"Password", "x"}}));
    Send(TradeRequest(6003, Place(1, 4)));
    const int unlockCookie = m_book.WaitForCookie("UnlockTrade");
    const int placeCookie = m_book.WaitForCookie("PlaceOrder");
    EXPECT_EQ(Client().ReadMessage(std::chrono::seconds(10)),
              TradeReply(6006, 502, "协议超时", Fields{{"Cookie", "3"}, {"SvrResult", "-1"}}));
    EXPECT_EQ(
        Client().ReadMessage(std::chrono::seconds(2)),
        TradeReply(6003, 502, "协议超时",
                   With(e2e::kPlaceOrderBody, {{"Cookie", "4"}, {"EnvType", "1"}, {"SvrResult", "-1"}})));
    AnswerHK([&](ITradeCallBack_HK& hk) {
        hk.OnPlaceOrder(1, placeCookie, 0, 77, 0);
        hk.OnUnlockTrade(unlockCookie, 0, 0);
    });
    AnswerUS([&](ITradeCallBack_US& us) { us.OnUnlockTrade(unlockCookie, 0, 0); });
    Send(TradeRequest(6003, With(Place(0, 5), {{"Qty", "0"}})));
    EXPECT_EQ(ReadUntilProbe(),
              TradeReply(6003, 404, "参数错误！",
                         With(e2e::kPlaceOrderBody, {{"Cookie", "5"}, {"SvrResult", "-1"}})));
}

}  // namespace
