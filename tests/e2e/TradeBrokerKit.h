#pragma once
// The trade tests over the simulated broker: the plug-in in the simulated host with broker options of the
// test's choosing, clients, the unlock, the host's recorded trade calls, and the exact reply and push
// bodies built from the broker's own view of an order or deal.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TradeTestKit.h"
#include "hostsim/broker/BrokerOptions.h"
#include "hostsim/broker/BrokerRecords.h"

namespace e2e {

inline constexpr char kTradePassword[] = "123456";
inline constexpr char kTradePasswordMD5[] = "e10adc3949ba59abbe56e057f20f883e";

// A short answer delay, so that the tests do not wait for the broker.
inline hostsim::BrokerOptions QuickBroker() {
    hostsim::BrokerOptions options;
    options.answerMs = 5;
    options.hkServerIdMs = 300;
    options.usServerIdMs = 300;
    options.fill = hostsim::FillMode::None;
    return options;
}

// The 6003/7003 body of an accepted order as the broker knows it (HK shows the order's error code).
inline Fields PlacedOrderBody(const hostsim::BrokerOrder& order, int cookie, int env, bool hk) {
    const long long avg = std::llround(order.DealtAvgPrice() * 1000.0);
    return {{"Cookie", std::to_string(cookie)},
            {"DealtAvgPrice", std::to_string(avg)},
            {"DealtQty", std::to_string(order.dealtQty)},
            {"EnvType", std::to_string(env)},
            {"ErrCode", std::to_string(hk ? order.errCode : 0)},
            {"LocalID", std::to_string(order.localId)},
            {"OrderID", std::to_string(order.orderId)},
            {"OrderSide", std::to_string(order.side)},
            {"OrderType", std::to_string(order.type)},
            {"Price", std::to_string(order.price)},
            {"Qty", std::to_string(order.qty)},
            {"Status", std::to_string(order.status)},
            {"StockCode", Utf8(order.code)},
            {"StockName", Utf8(order.name)},
            {"SubmitedTime", std::to_string(order.submittedTime)},
            {"SvrResult", "0"},
            {"UpdatedTime", std::to_string(order.updatedTime)}};
}

// The body of an order push (6200 with the order's error code, 7200 without).
inline Fields OrderPushBody(const hostsim::BrokerOrder& order, int env, bool hk) {
    Fields body = PlacedOrderBody(order, 0, env, hk);
    for (const char* key : {"Cookie", "LocalID", "SvrResult"}) body.erase(key);
    if (!hk) body.erase("ErrCode");
    return body;
}

// The body of a deal push (6201 with the counterparty, 7201 without).
inline Fields DealPushBody(const hostsim::BrokerDeal& deal, int env, bool hk) {
    Fields body = {{"DealID", std::to_string(deal.dealId)},
                   {"EnvType", std::to_string(env)},
                   {"OrderID", std::to_string(deal.orderId)},
                   {"OrderSide", std::to_string(deal.side)},
                   {"Price", std::to_string(deal.price)},
                   {"Qty", std::to_string(deal.qty)},
                   {"StockCode", Utf8(deal.code)},
                   {"StockName", Utf8(deal.name)},
                   {"Time", std::to_string(deal.time)}};
    if (hk) {
        body["ContraBrokerID"] = std::to_string(deal.contraBrokerId);
        body["ContraBrokerName"] = Utf8(deal.contraBrokerName);
    }
    return body;
}

inline std::string PushText(int protocol, const Fields& body) {
    return TradeReply(protocol, 0, "", body);
}

class BrokerRig : public testing::Test {
protected:
    void StartWith(const hostsim::BrokerOptions& broker) {
        hostsim::SimHostOptions options;
        options.broker = broker;
        options.answerMs = broker.answerMs;  // the host hands its own answer delay to the broker
        m_plugin = std::make_unique<PluginHarness>(std::string{}, options);
        std::string error;
        ASSERT_TRUE(m_plugin->Start(error)) << error;
    }
    void TearDown() override {
        if (m_plugin) m_plugin->Stop();
    }

    PluginHarness& Plugin() { return *m_plugin; }
    hostsim::Broker& Broker() { return m_plugin->Host().Broker(); }
    std::unique_ptr<testsupport::TcpClient> Connect() {
        auto client = std::make_unique<testsupport::TcpClient>(m_plugin->Port());
        EXPECT_TRUE(client->Connected());
        return client;
    }

    // One request and its reply.
    std::optional<std::string> Ask(testsupport::TcpClient& client, const std::string& request,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        client.Send(request);
        return client.ReadMessage(timeout);
    }

    void UnlockWithPassword(testsupport::TcpClient& client, int cookie = 1) {
        EXPECT_EQ(Ask(client,
                      TradeRequest(6006, {{"Cookie", std::to_string(cookie)}, {"Password", kTradePassword}})),
                  TradeReply(6006, 0, "", With(kUnlockBody, {{"Cookie", std::to_string(cookie)}})));
    }

    std::vector<hostsim::RecordedCall> HostCalls(const std::string& operation) {
        return m_plugin->Host().Recorder().CallsOf(operation);
    }

    // The account's order of that local id once condition holds for it.
    std::optional<hostsim::BrokerOrder> WaitForOrder(
        hostsim::AccountKey account, long long localId,
        const std::function<bool(const hostsim::BrokerOrder&)>& condition,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::optional<hostsim::BrokerOrder> found;
        Broker().WaitUntil(timeout, [&] {
            for (const hostsim::BrokerOrder& order : Broker().Orders(account)) {
                if (order.localId == localId && condition(order)) {
                    found = order;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::unique_ptr<PluginHarness> m_plugin;
};

}  // namespace e2e
