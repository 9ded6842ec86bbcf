// Place order over the simulated broker, HK in both environments and US: the price moved onto the step,
// the unlock each needs, the host's refusals and answers, and the US wait for the server order id.
#include <gtest/gtest.h>

#include <string>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::PlaceFields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

// The error body of a placement: the request's EnvType and Cookie, SvrResult -1.
Fields FailedPlaceBody(int env, int cookie) {
    return With(e2e::kPlaceOrderBody,
                {{"EnvType", std::to_string(env)}, {"Cookie", std::to_string(cookie)}, {"SvrResult", "-1"}});
}

class TradePlaceOrder : public e2e::BrokerRig {
protected:
    void SetUp() override { StartWith(e2e::QuickBroker()); }

    // The price of the newest placement that reached the host.
    long long HostPrice(const std::string& operation) {
        const auto calls = HostCalls(operation);
        if (calls.empty()) return 0;
        const auto& numbers = calls.back().numbers;
        return numbers.at(numbers.size() - 2);
    }
};

struct PriceCase {
    std::string name;
    std::string priceMode;  // empty: no PriceMode member
    long long hkPrice;
    long long hkSent;
    long long usPrice;
    long long usSent;
};

class TradePriceStep : public TradePlaceOrder, public testing::WithParamInterface<PriceCase> {};

// 00700 trades in steps of 0.2 at 350; QLTX in steps of 0.01. The answer is not what is looked at here.
TEST_P(TradePriceStep, ThePriceReachesTheHostOnTheStepThatPriceModeAsks) {
    const PriceCase& c = GetParam();
    auto client = Connect();
    UnlockWithPassword(*client);
    Fields hk = PlaceFields(1, 5, "00700", c.hkPrice, 100);
    Fields us = PlaceFields(0, 6, "QLTX", c.usPrice, 1);
    if (!c.priceMode.empty()) {
        hk["PriceMode"] = c.priceMode;
        us["PriceMode"] = c.priceMode;
    }
    client->Send(TradeRequest(6003, hk));
    ASSERT_TRUE(client->ReadMessage());
    EXPECT_EQ(HostPrice("IHostTrade_HK::PlaceOrder"), c.hkSent);
    client->Send(TradeRequest(7003, us));
    ASSERT_TRUE(client->ReadMessage());
    EXPECT_EQ(HostPrice("IHostTrade_US::PlaceOrder"), c.usSent);
}

INSTANTIATE_TEST_SUITE_P(Modes, TradePriceStep,
                         testing::Values(PriceCase{"UpOntoTheStep", "1", 350130, 350200, 120355, 120360},
                                         PriceCase{"DownOntoTheStep", "2", 350130, 350000, 120355, 120350},
                                         PriceCase{"ModeZeroKeepsIt", "0", 350130, 350130, 120355, 120355},
                                         PriceCase{"ModeThreeKeepsIt", "3", 350130, 350130, 120355, 120355},
                                         PriceCase{"NoModeKeepsIt", "", 350130, 350130, 120355, 120355},
                                         PriceCase{"OnTheStepUp", "1", 350400, 350400, 120360, 120360},
                                         PriceCase{"OnTheStepDown", "2", 350400, 350400, 120360, 120360},
                                         PriceCase{"NegativeIsLeftForTheHost", "1", -15, -15, -15, -15}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TradePlaceOrder, SimulatedTradingNeedsNoUnlockButRealTradingDoes) {
    auto client = Connect();
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 9, "00700", 350000, 100))),
              TradeReply(6003, 400, "请重新解锁！", FailedPlaceBody(0, 9)));
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(2, 9, "00700", 350000, 100))),
              TradeReply(6003, 400, "请重新解锁！", FailedPlaceBody(2, 9)));
    for (int env : {0, 1})
        EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(env, 9, "QLTX", 120350, 1))),
                  TradeReply(7003, 400, "请重新解锁！", FailedPlaceBody(env, 9)));
    EXPECT_TRUE(HostCalls("IHostTrade_HK::PlaceOrder").empty());
    EXPECT_TRUE(HostCalls("IHostTrade_US::PlaceOrder").empty());
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 9, "00700", 350000, 100)));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find(R"("ErrCode":"0")"), std::string::npos) << *reply;
    EXPECT_EQ(HostCalls("IHostTrade_HK::PlaceOrder").size(), 1u);
}

TEST_F(TradePlaceOrder, RefusalsComeWithoutAnInstructionOrWithTheHostsCode) {
    auto client = Connect();
    UnlockWithPassword(*client);
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 0))),
              TradeReply(6003, 404, "参数错误！", FailedPlaceBody(1, 5)));
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 5, "00700", 350000, -100))),
              TradeReply(6003, 404, "参数错误！", FailedPlaceBody(0, 5)));
    EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(1, 6, "QLTX", 120350, 1))),
              TradeReply(7003, 400, "发送失败", FailedPlaceBody(1, 6)));
    EXPECT_TRUE(HostCalls("IHostTrade_HK::PlaceOrder").empty());
    EXPECT_TRUE(HostCalls("IHostTrade_US::PlaceOrder").empty());
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 7, "99999", 350000, 100))),
              TradeReply(6003, 402, "请求代码没找到", FailedPlaceBody(0, 7)));
    EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(0, 8, "NOPE", 120350, 1))),
              TradeReply(7003, 402, "请求代码没找到", FailedPlaceBody(0, 8)));
}

// The server id comes 300 ms after the placement (QuickBroker): the HK reply has none and does not wait for
// it.
TEST_F(TradePlaceOrder, AnHKOrderIsAnsweredAtOnceWithoutItsServerIdWhenTheHostHasNoneYet) {
    auto client = Connect();
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(reply,
              TradeReply(
                  6003, 0, "",
                  With(e2e::kPlaceOrderBody,
                       {{"Cookie", "5"}, {"EnvType", "1"}, {"LocalID", std::to_string(orders[0].localId)}})));
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetSvrOrderID").size(), 1u);
}

// Each answered request leaves room for the next ones: what they carry is their own.
TEST_F(TradePlaceOrder, PlacementsOneAfterAnotherAreEachAnsweredAsTheirOwn) {
    auto client = Connect();
    for (int cookie = 5; cookie < 8; ++cookie) {
        SCOPED_TRACE(cookie);
        const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, cookie, "00700", 350000, 100)));
        const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
        ASSERT_EQ(orders.size(), static_cast<std::size_t>(cookie - 4));
        EXPECT_EQ(reply, TradeReply(6003, 0, "",
                                    With(e2e::kPlaceOrderBody,
                                         {{"Cookie", std::to_string(cookie)},
                                          {"EnvType", "1"},
                                          {"LocalID", std::to_string(orders.back().localId)}})));
    }
}

TEST_F(TradePlaceOrder, AUSOrderIsAnsweredOnceItsServerIdIsKnown) {
    auto client = Connect();
    UnlockWithPassword(*client);
    client->Send(TradeRequest(7003, PlaceFields(0, 5, "QLTX", 120350, 2)));
    client->Send(TradeRequest(7003, PlaceFields(0, 6, "MPLE", 45500, 3)));
    const auto first = client->ReadMessage();
    const auto second = client->ReadMessage();
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kUSRealAccount);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_NE(orders[0].orderId, 0);
    EXPECT_EQ(first, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[0], 5, 0, false)));
    EXPECT_EQ(second, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[1], 6, 0, false)));
    EXPECT_EQ(e2e::ReadUntilProbe(*client), "");
}

struct ServerIdDelayCase {
    std::string name;
    long long hkServerIdMs;
    long long usServerIdMs;
    bool usWaits;  // the US order has no server id at its answer: the plug-in converts it later
};

class TradePlaceServerIdDelays : public e2e::BrokerRig,
                                 public testing::WithParamInterface<ServerIdDelayCase> {};

// HK asks the host once, at the answer; US asks until the host knows the id. The reply then carries the
// order as the broker holds it.
TEST_P(TradePlaceServerIdDelays, AnHKReplyCarriesItsOrderAndAUSReplyTheOrderOfItsConvertedId) {
    const ServerIdDelayCase& c = GetParam();
    hostsim::BrokerOptions options;
    options.answerMs = 5;
    options.fill = hostsim::FillMode::None;
    options.hkServerIdMs = c.hkServerIdMs;
    options.usServerIdMs = c.usServerIdMs;
    StartWith(options);
    auto client = Connect();
    UnlockWithPassword(*client);
    for (const hostsim::AccountKey account : {hostsim::kHKRealAccount, hostsim::kHKSimulatedAccount}) {
        SCOPED_TRACE(account.env);
        const int cookie = 5 + account.env;
        const auto reply =
            Ask(*client, TradeRequest(6003, PlaceFields(account.env, cookie, "00700", 350000, 100)));
        const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(account);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_NE(orders[0].orderId, 0);
        EXPECT_EQ(reply, TradeReply(6003, 0, "", e2e::PlacedOrderBody(orders[0], cookie, account.env, true)));
    }
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetSvrOrderID").size(), 2u);

    const auto reply = Ask(*client, TradeRequest(7003, PlaceFields(0, 7, "QLTX", 120350, 1)));
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kUSRealAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_NE(orders[0].orderId, 0);
    EXPECT_EQ(reply, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[0], 7, 0, false)));
    EXPECT_EQ(HostCalls("IHostTrade_US::GetSvrOrderID").size() > 1, c.usWaits);
    EXPECT_EQ(e2e::ReadUntilProbe(*client), "");
}

// The broker's defaults, and both delays 0 as vorn-host's --svr-id-ms 0 sets them.
INSTANTIATE_TEST_SUITE_P(Delays, TradePlaceServerIdDelays,
                         testing::Values(ServerIdDelayCase{"TheBrokersDefaults",
                                                           hostsim::BrokerOptions{}.hkServerIdMs,
                                                           hostsim::BrokerOptions{}.usServerIdMs, true},
                                         ServerIdDelayCase{"NoDelayInEitherMarket", 0, 0, false}),
                         [](const auto& info) { return info.param.name; });

class TradePlaceKnownOrder : public e2e::BrokerRig {};

// The broker's answer carries its error; its server id is not known at the answer yet.
TEST_F(TradePlaceKnownOrder, ARejectedOrderIsAnsweredWithTheHostsCodeAndText) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.rejectOrders = true;
    StartWith(options);
    auto client = Connect();
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(reply,
              TradeReply(6003, 1210, "订单被拒绝",
                         With(FailedPlaceBody(1, 5), {{"LocalID", std::to_string(orders[0].localId)}})));
}

class TradePlaceRefusingHost : public e2e::BrokerRig {};

TEST_F(TradePlaceRefusingHost, ARefusalWithoutCodeIsSendFailed) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.answers = hostsim::AnswerMode::Refuse;
    StartWith(options);
    auto client = Connect();
    client->Send(TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    EXPECT_EQ(client->ReadMessage(), TradeReply(6003, 400, "发送失败", FailedPlaceBody(1, 5)));
    client->Send(TradeRequest(6006, {{"Cookie", "6"}, {"Password", e2e::kTradePassword}}));
    EXPECT_EQ(client->ReadMessage(),
              TradeReply(6006, 400, "发送失败", Fields{{"Cookie", "6"}, {"SvrResult", "-1"}}));
}

}  // namespace
