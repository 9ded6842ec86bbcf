// The trade unlock over the simulated broker: the password or its digest, right or wrong; an unlock holds
// for its connection only and ends with it; an unlocked connection is answered without the host.
#include <gtest/gtest.h>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

// One row of the table: body goes out in a 6006 request, the next three fields are what its reply
// must carry, and unlocks picks which of the two probe replies must follow. The name becomes part
// of the test's name, so it has to be unique and made of letters and digits.
struct UnlockCase {
    std::string name;
    Fields body;
    long long errCode;
    std::string errDesc;
    std::string svrResult;
    bool unlocks;
};

class TradeUnlock : public e2e::BrokerRig, public testing::WithParamInterface<UnlockCase> {
protected:
    // Each row gets a plug-in and connection of its own, so no unlock carries over from one row to
    // the next.
    void SetUp() override { StartWith(e2e::QuickBroker()); }
};

// A placement in real trading tells whether the connection is unlocked; its answer is not waited for.
std::string RealTradingProbe() {
    // The last two values, 1 and 0, make a placement that is refused even when unlocked, so the
    // probe never leaves an order behind.
    return TradeRequest(6003, e2e::PlaceFields(0, 9, "00700", 1, 0));
}
// The probe's parameters are just as bad here, so a 400 instead of 404 shows that the lock is
// checked before them.
const std::string kLockedReply =
    TradeReply(6003, 400, "请重新解锁！", With(e2e::kPlaceOrderBody, {{"Cookie", "9"}, {"SvrResult", "-1"}}));
// A 404 means the request got past the lock and failed on its parameters, which is the sign of an
// unlocked connection.
const std::string kUnlockedReply =
    TradeReply(6003, 404, "参数错误！", With(e2e::kPlaceOrderBody, {{"Cookie", "9"}, {"SvrResult", "-1"}}));

TEST_P(TradeUnlock, AnswersAndUnlocksOnlyARightPasswordOrDigest) {
    const UnlockCase& c = GetParam();
    auto client = Connect();
    EXPECT_EQ(Ask(*client, TradeRequest(6006, c.body)),
              TradeReply(6006, c.errCode, c.errDesc, Fields{{"Cookie", "7"}, {"SvrResult", c.svrResult}}));
    // The 6006 reply alone does not show what the connection may now do, so the probe goes over
    // the same client.
    EXPECT_EQ(Ask(*client, RealTradingProbe()), c.unlocks ? kUnlockedReply : kLockedReply);
}

// A right password wins over a wrong digest sent with it ("00"), and a digest is enough when there
// is no password. Empty texts count as absent ones: both rows get 404 for a bad parameter, not the
// 1101 of a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Passwords, TradeUnlock,
    testing::Values(
        UnlockCase{"RightPassword", {{"Cookie", "7"}, {"Password", e2e::kTradePassword}}, 0, "", "0", true},
        UnlockCase{
            "RightDigestAlone", {{"Cookie", "7"}, {"PasswordMD5", e2e::kTradePasswordMD5}}, 0, "", "0", true},
        UnlockCase{"RightPasswordWrongDigest",
                   {{"Cookie", "7"}, {"Password", e2e::kTradePassword}, {"PasswordMD5", "00"}},
                   0,
                   "",
                   "0",
                   true},
        UnlockCase{
            "WrongPassword", {{"Cookie", "7"}, {"Password", "654321"}}, 1101, "交易密码错误", "-1", false},
        UnlockCase{"WrongDigest",
                   {{"Cookie", "7"}, {"PasswordMD5", "e128ad21e312686f82f7e6b83ee49cb9"}},
                   1101,
                   "交易密码错误",
                   "-1",
                   false},
        UnlockCase{"NoPasswordText", {{"Cookie", "7"}}, 404, "参数错误！", "-1", false},
        UnlockCase{"EmptyTexts",
                   {{"Cookie", "7"}, {"Password", ""}, {"PasswordMD5", ""}},
                   404,
                   "参数错误！",
                   "-1",
                   false}),
    [](const auto& info) { return info.param.name; });

class TradeUnlockFlow : public e2e::BrokerRig {
protected:
    void SetUp() override { StartWith(e2e::QuickBroker()); }
};

TEST_F(TradeUnlockFlow, AnUnlockedConnectionIsAnsweredAtOnceWithoutAskingTheHost) {
    auto client = Connect();
    UnlockWithPassword(*client);
    // A wrong password gets success here because the connection is already unlocked and the text
    // is no longer checked.
    EXPECT_EQ(Ask(*client, TradeRequest(6006, {{"Cookie", "8"}, {"Password", "wrong"}})),
              TradeReply(6006, 0, "", Fields{{"Cookie", "8"}, {"SvrResult", "0"}}));
    // The one call comes from UnlockWithPassword; a second would mean that the request above had
    // reached the host.
    EXPECT_EQ(HostCalls("IHostTrade_HK::UnlockTrade").size(), 1u);
}

TEST_F(TradeUnlockFlow, AnUnlockHoldsForItsConnectionOnlyAndEndsWithIt) {
    auto first = Connect();
    auto second = Connect();
    UnlockWithPassword(*first);
    // The second connection is probed after the first is unlocked, so an unlock kept for the whole
    // plug-in would show here as a 404.
    EXPECT_EQ(Ask(*second, RealTradingProbe()), kLockedReply);
    EXPECT_EQ(Ask(*first, RealTradingProbe()), kUnlockedReply);
    first->Close();
    // The plug-in learns of the close on its own time. The third connection must come after that,
    // or the test would not show that the unlock ended with its connection.
    ASSERT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
        return Plugin().Host().Recorder().Count("IHostQuoteRequest::NotifySocketClosed") == 1;
    }));
    auto third = Connect();
    EXPECT_EQ(Ask(*third, RealTradingProbe()), kLockedReply);
}

// A connection that goes before the host has answered leaves nothing unlocked behind.
TEST_F(TradeUnlockFlow, AnAnswerForAClosedConnectionUnlocksNothing) {
    hostsim::BrokerOptions slow = e2e::QuickBroker();
    slow.answerMs = 400;
    // SetUp has already started the plug-in with the quick broker, so it is stopped before the
    // slow one takes its place.
    Plugin().Stop();
    StartWith(slow);
    auto leaving = Connect();
    leaving->Send(TradeRequest(6006, {{"Cookie", "7"}, {"Password", e2e::kTradePassword}}));
    // The close has to fall between the request's arrival at the broker and its answer 400 ms
    // later; closing sooner could mean that the host was never asked.
    ASSERT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] { return !Broker().Requests().empty(); }));
    leaving->Close();
    auto staying = Connect();
    ASSERT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
        return Plugin().Host().Recorder().Count("IHostQuoteRequest::NotifySocketClosed") == 1;
    }));
    // Waiting 800 ms outlasts the 400 ms answer delay, so the late answer has come by then and
    // must not have gone to this connection.
    EXPECT_EQ(staying->ReadMessage(std::chrono::milliseconds(800)), std::nullopt);
    EXPECT_EQ(Ask(*staying, RealTradingProbe()), kLockedReply);
}

class TradeUnlockResult : public e2e::BrokerRig {};

// The reply has ErrCode 0 although the unlock failed: only SvrResult 2 and the text tell it, and
// the probe confirms that the connection is still locked.
TEST_F(TradeUnlockResult, AResultOtherThanSuccessIsToldButUnlocksNothing) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.unlockResult = 2;
    StartWith(options);
    auto client = Connect();
    client->Send(TradeRequest(6006, {{"Cookie", "7"}, {"Password", e2e::kTradePassword}}));
    EXPECT_EQ(client->ReadMessage(),
              TradeReply(6006, 0, "发送请求失败!", Fields{{"Cookie", "7"}, {"SvrResult", "2"}}));
    client->Send(RealTradingProbe());
    EXPECT_EQ(client->ReadMessage(), kLockedReply);
}

}  // namespace
