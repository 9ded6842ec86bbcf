#pragma once
// Subscription lines of the quote service and a fixture with the plug-in in a simulated host on a
// hand-stepped market clock, shared by the end-to-end quote tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hostsim/market/MarketRecords.h"
#include "support/ApiText.h"
#include "support/Marker.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace e2e {

using testsupport::TcpClient;

inline std::string Sub(int protocol, int kind, const std::string& code = "00700", int market = 1) {
    return QuoteRequest(protocol, R"("StockSubType":")" + std::to_string(kind) + R"(","Market":")" +
                                      std::to_string(market) + R"(","StockCode":")" + code + "\"");
}

inline std::string SubReply(int protocol, int kind, const std::string& code = "00700", int market = 1) {
    return QuoteReply(
        protocol, "0", "",
        R"({"Market":)" + N(market) + R"(,"StockCode":")" + code + R"(","StockSubType":)" + N(kind) + "}");
}

// A tick as replies and pushes list it.
inline std::string TickItem(const hostsim::TickRecord& t, int market) {
    return R"({"Direction":)" + N(t.direction) + R"(,"Price":)" + N(t.price) + R"(,"Sequence":)" +
           N(t.sequence) + R"(,"Time":)" + Q(MarketTime(t.time, market)) + R"(,"Turnover":)" + N(t.turnover) +
           R"(,"Volume":)" + N(t.volume) + "}";
}

// The plug-in started in a simulated host with these options; null (after a failure) when it did not start.
inline std::unique_ptr<e2e::PluginHarness> Started(hostsim::SimHostOptions options) {
    auto plugin = std::make_unique<e2e::PluginHarness>(std::string{}, options);
    std::string error;
    EXPECT_TRUE(plugin->Start(error)) << error;
    return error.empty() ? std::move(plugin) : nullptr;
}

inline hostsim::SimHostOptions ManualMarket() {
    hostsim::SimHostOptions options;
    options.manualClock = true;
    options.heartbeatMs = 0;
    return options;
}

// A host whose quote server never answers, on a clock of its own and a frozen market: for time-outs.
inline hostsim::SimHostOptions SilentQuoteHost() {
    hostsim::SimHostOptions options;
    options.heartbeatMs = 0;
    options.tickMs = 0;
    options.silent = {hostsim::AnswerGroup::Quote};
    return options;
}

// The plug-in in the simulated host, one client connected, and some trading behind the market.
class Connected : public testing::Test {
protected:
    // The host's options; a fixture of a host told otherwise changes them.
    virtual hostsim::SimHostOptions Options() const { return ManualMarket(); }
    // How long the market has traded when a test begins.
    virtual std::int64_t TradedMs() const { return 30000; }
    void SetUp() override { StartWith(Options()); }
    // (Re)starts the plug-in in a host with these options; beforeStart sees the host before the plug-in
    // loads.
    void StartWith(const hostsim::SimHostOptions& options,
                   const std::function<void(hostsim::SimHost&)>& beforeStart = {}) {
        m_client.reset();
        m_plugin = std::make_unique<e2e::PluginHarness>(std::string{}, options);
        if (beforeStart) beforeStart(m_plugin->Host());
        std::string error;
        ASSERT_TRUE(m_plugin->Start(error)) << error;
        m_client = std::make_unique<TcpClient>(m_plugin->Port());
        ASSERT_TRUE(m_client->Connected());
        Step(TradedMs());
    }
    hostsim::SimHost& Host() { return m_plugin->Host(); }
    hostsim::SimMarket& Market() { return Host().Market(); }
    INT64 Id(const std::wstring& code = L"00700", int market = 1) {
        return Host().Universe().FindByCode(market, code)->id;
    }
    // Moves the market on by ms, on the window thread, where its callbacks reach the plug-in.
    void Step(std::int64_t ms) {
        m_plugin->RunOnWindowThread([&] { Host().ManualClock()->Advance(ms); });
    }
    static std::optional<std::string> Ask(TcpClient& client, const std::string& line) {
        if (!client.Send(line + "\r\n")) return std::nullopt;
        return client.ReadMessage();
    }
    std::optional<std::string> Ask(const std::string& line) { return Ask(*m_client, line); }
    void Subscribe(int kind) { ASSERT_EQ(Ask(Sub(1005, kind)), SubReply(1005, kind)); }
    int Spread(INT64 id, int price) {
        int spread = 0;
        m_plugin->RunOnWindowThread([&] { spread = Host().QuoteData().GetPriceSpread(id, price, 1); });
        return spread;
    }
    std::size_t Calls(const std::string& operation) { return Host().Recorder().Count(operation); }

    std::unique_ptr<e2e::PluginHarness> m_plugin;
    std::unique_ptr<TcpClient> m_client;
};

}  // namespace e2e
