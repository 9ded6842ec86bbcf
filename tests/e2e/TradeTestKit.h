#pragma once
// What the trade end-to-end tests share: the plug-in in the simulated host with scripted trading services,
// the zero reply bodies, and host answers delivered on the window thread.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ApiText.h"
#include "TradeFakeHost.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace e2e {

// The reply bodies with every member at its zero value.
inline const Fields kPlaceOrderBody = {
    {"Cookie", "0"},    {"DealtAvgPrice", "0"}, {"DealtQty", "0"},  {"EnvType", "0"},   {"ErrCode", "0"},
    {"LocalID", "0"},   {"OrderID", "0"},       {"OrderSide", "0"}, {"OrderType", "0"}, {"Price", "0"},
    {"Qty", "0"},       {"Status", "0"},        {"StockCode", ""},  {"StockName", ""},  {"SubmitedTime", "0"},
    {"SvrResult", "0"}, {"UpdatedTime", "0"},
};
inline const Fields kOrderCommandBody = {
    {"Cookie", "0"}, {"EnvType", "0"}, {"LocalID", "0"}, {"OrderID", "0"}, {"SvrResult", "0"},
};
inline const Fields kUnlockBody = {{"Cookie", "0"}, {"SvrResult", "0"}};

// A member's JSON text in place of its value; empty: the member is left out.
struct BadValue {
    std::string name;
    std::string json;
};
inline const std::vector<BadValue> kBadValues = {
    {"Number", "5"},
    {"Missing", ""},
    {"Null", "null"},
    {"Empty", R"("")"},
    {"Huge", R"("99999999999")"},
    {"Negative", R"("-5")"},
    {"Text", R"("abc")"},
    {"Object", R"({"a":"1"})"},
};

inline std::string Reply404Unknown(int protocol) {
    return TradeReply(protocol, 404, "协议号错误！", std::nullopt);
}

// Sends a 403 request and reads up to its reply: what came before it is returned. The window thread handles
// a connection's lines in order, so nothing sent earlier can still be on its way.
inline std::string ReadUntilProbe(testsupport::TcpClient& client, int probe = 9901) {
    client.Send(Request403(probe) + "\r\n");
    std::string before;
    for (std::optional<std::string> reply = client.ReadMessage(); reply; reply = client.ReadMessage()) {
        if (*reply == Reply403(probe)) return before;
        before += *reply;
    }
    ADD_FAILURE() << "no probe reply";
    return before;
}

// The plug-in with scripted trading services; one client connection to it.
class TradeRig : public testing::Test {
protected:
    void SetUp() override {
        hostsim::SimHostCore& core = m_plugin.Host().CoreObject();
        core.Provide(hostsim::HostService::TradeHK, static_cast<IHostTrade_HK*>(&m_hk));
        core.Provide(hostsim::HostService::TradeUS, static_cast<IHostTrade_US*>(&m_us));
        std::string error;
        ASSERT_TRUE(m_plugin.Start(error)) << error;
        m_client.emplace(m_plugin.Port());
        ASSERT_TRUE(m_client->Connected());
    }

    testsupport::TcpClient& Client() { return *m_client; }
    bool Send(const std::string& line) { return m_client->Send(line); }
    std::optional<std::string> Read() { return m_client->ReadMessage(); }

    std::string ReadUntilProbe() { return e2e::ReadUntilProbe(*m_client); }

    // Host answers, delivered on the window thread as the host delivers them.
    void AnswerHK(const std::function<void(ITradeCallBack_HK&)>& answer) {
        m_plugin.RunOnWindowThread([&] { answer(*m_plugin.Host().Callbacks().tradeHK); });
    }
    void AnswerUS(const std::function<void(ITradeCallBack_US&)>& answer) {
        m_plugin.RunOnWindowThread([&] { answer(*m_plugin.Host().Callbacks().tradeUS); });
    }

    // Unlocks the connection: the host accepts the unlock and answers success.
    void Unlock(testsupport::TcpClient& client, int cookie = 1) {
        const std::size_t before = m_book.Count("UnlockTrade");
        client.Send(TradeRequest(6006, {{"Cookie", std::to_string(cookie)}, {"Password", "x"}}));
        const int hostCookie = m_book.WaitForCookie("UnlockTrade", before + 1);
        ASSERT_NE(hostCookie, 0);
        AnswerHK([&](ITradeCallBack_HK& hk) { hk.OnUnlockTrade(hostCookie, 0, 0); });
        AnswerUS([&](ITradeCallBack_US& us) { us.OnUnlockTrade(hostCookie, 0, 0); });
        EXPECT_EQ(client.ReadMessage(),
                  TradeReply(6006, 0, "", With(kUnlockBody, {{"Cookie", std::to_string(cookie)}})));
    }
    void Unlock() { Unlock(*m_client); }

    FakeTradeBook m_book;
    FakeTradeHK m_hk{m_book};
    FakeTradeUS m_us{m_book};
    PluginHarness m_plugin;
    std::optional<testsupport::TcpClient> m_client;
};

}  // namespace e2e
