// vorn-host's broker as its command line sets it, through the built plug-in: an HK placement's reply carries
// its order, a US placement's reply the order of its server id once the broker has numbered it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/HostProcess.h"
#include "LibraryFolder.h"
#include "support/ApiText.h"
#include "support/FreePort.h"
#include "support/TcpClient.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStartTime = 60s;

// The text of a member of a reply ("" when it has none).
std::string Member(const std::string& reply, const std::string& name) {
    const std::string start = "\"" + name + "\":\"";
    const std::size_t at = reply.find(start);
    if (at == std::string::npos) return {};
    const std::size_t from = at + start.size();
    return reply.substr(from, reply.find('"', from) - from);
}

struct PlacementCase {
    const char* name;
    std::vector<std::string> args;
    std::chrono::milliseconds usAtLeast;  // the US reply cannot come before the broker numbers the order
};

class HostSimProgramPlaces : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HostSimProgramPlaces, AnHKReplyWithItsOrderAndAUSReplyOnceItsServerIdIsKnown) {
    const PlacementCase& c = GetParam();
    LibraryFolder library(std::nullopt);
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    std::vector<std::string> args = {"--plugin", library.Library(), "--port", port,     "--tick-ms",
                                     "0",        "--heartbeat-ms",  "0",      "--fill", "none"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    HostProcess host;
    ASSERT_TRUE(host.Start(args));
    ASSERT_TRUE(host.WaitForStderr("vorn-host: listening on 127.0.0.1:" + port + "\n", kStartTime))
        << host.Stderr();
    testsupport::TcpClient client(std::stoi(port));
    ASSERT_TRUE(client.Connected());

    client.Send(e2e::TradeRequest(6006, {{"Cookie", "1"}, {"Password", "123456"}}));
    const auto unlocked = client.ReadMessage(10s);
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(Member(*unlocked, "SvrResult"), "0") << *unlocked;

    client.Send(e2e::TradeRequest(6003, e2e::PlaceFields(0, 2, "00700", 350000, 100)));
    const auto hk = client.ReadMessage(10s);
    ASSERT_TRUE(hk);
    EXPECT_EQ(Member(*hk, "ErrCode"), "0") << *hk;
    EXPECT_NE(Member(*hk, "OrderID"), "0") << *hk;
    EXPECT_NE(Member(*hk, "LocalID"), Member(*hk, "OrderID")) << *hk;
    EXPECT_EQ(Member(*hk, "StockCode"), "00700") << *hk;
    EXPECT_EQ(Member(*hk, "Qty"), "100") << *hk;
    EXPECT_EQ(Member(*hk, "Status"), "1") << *hk;

    const auto sent = std::chrono::steady_clock::now();
    client.Send(e2e::TradeRequest(7003, e2e::PlaceFields(0, 3, "QLTX", 120350, 2)));
    const auto us = client.ReadMessage(20s);
    const auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(us);
    EXPECT_EQ(Member(*us, "ErrCode"), "0") << *us;
    EXPECT_NE(Member(*us, "OrderID"), "0") << *us;
    EXPECT_EQ(Member(*us, "StockCode"), "QLTX") << *us;
    EXPECT_EQ(Member(*us, "Qty"), "2") << *us;
    EXPECT_GE(waited, c.usAtLeast);

    ASSERT_TRUE(host.Signal(SIGTERM));
    EXPECT_EQ(host.WaitExit(kStartTime), 0) << host.Stderr();
}

INSTANTIATE_TEST_SUITE_P(HostSim, HostSimProgramPlaces,
                         ::testing::Values(PlacementCase{"NewDefaults", {}, 300ms},
                                           PlacementCase{"ServerIdsAtOnce", {"--svr-id-ms", "0"}, 0ms},
                                           PlacementCase{"AUSDelayOfItsOwnWinsOverTheCommonOne",
                                                         {"--us-svr-id-ms", "600", "--svr-id-ms", "0"},
                                                         600ms}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
