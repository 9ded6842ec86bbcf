// vorn-host's broker as its command line sets it, through the built plug-in: an HK placement's reply carries
// its order, a US placement's reply the order of its server id once the broker has numbered it; a buy whose
// cost is past 64 bits is refused like any other beyond the buying power.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "LibraryFolder.h"
#include "support/ApiText.h"
#include "support/FreePort.h"
#include "support/HostProcess.h"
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

// A buy whose cost is past 64 bits, placed or changed to, is refused for want of buying power (in the
// sanitizers' build too, which stops the program at a signed overflow) and leaves the account's figures as
// they were.
constexpr long long kMostShares = std::numeric_limits<long long>::max();

// The fewest whole lots whose cost at price passes 2^64: taken modulo 2^64 it would be less than a lot's.
constexpr long long FewestLotsPast64Bits(long long price, long long lot) {
    return lot * static_cast<long long>(std::numeric_limits<unsigned long long>::max() /
                                            static_cast<unsigned long long>(price * lot) +
                                        1);
}

// The order a change is for: one waiting buy per market, placed before the cases.
constexpr long long kHKOrderPrice = 350000;
constexpr long long kUSOrderPrice = 850;

struct OverflowCase {
    const char* name;
    int protocol;      // 6003, 7003 a placement; 6005, 7005 a change of its market's waiting order
    const char* code;  // of the stock placed or of the order changed
    long long price;
    long long qty;
};

const OverflowCase kOverflows[] = {
    {"a US buy of the most shares a quantity holds at 0.850", 7003, "PNSL", 850, kMostShares},
    {"an HK buy of warrants whose cost would wrap round to -1.616", 6003, "13999", 10, 1844674407370955000},
    {"a US buy whose cost would wrap round to less than 0.850", 7003, "PNSL", 850,
     FewestLotsPast64Bits(850, 1)},
    {"an HK buy whose cost would wrap round to less than a lot's", 6003, "00700", kHKOrderPrice,
     FewestLotsPast64Bits(kHKOrderPrice, 100)},
    {"an HK change to the most whole lots a quantity holds", 6005, "00700", kHKOrderPrice,
     kMostShares / 100 * 100},
    {"an HK change whose cost would wrap round to less than a lot's", 6005, "00700", kHKOrderPrice,
     FewestLotsPast64Bits(kHKOrderPrice, 100)},
    {"a US change to the most shares a quantity holds", 7005, "PNSL", kUSOrderPrice, kMostShares},
    {"a US change whose cost would wrap round to less than 0.850", 7005, "PNSL", kUSOrderPrice,
     FewestLotsPast64Bits(kUSOrderPrice, 1)},
};

// The figures of the account a query protocol (6007, 7007) answers for.
std::string Figures(testsupport::TcpClient& client, int protocol) {
    client.Send(e2e::TradeRequest(protocol, {{"Cookie", "90"}, {"EnvType", "0"}}));
    const auto reply = client.ReadMessage(10s);
    if (!reply || Member(*reply, "ErrCode") != "0") return "no figures: " + reply.value_or("no reply");
    std::string figures;
    for (const char* name : {"Power", "XJJY", "DJZJ", "KQXJ", "ZCJZ", "ZQSZ"}) {
        figures += std::string(name) + "=" + Member(*reply, name) + " ";
    }
    return figures;
}

TEST(HostSimProgramBuyingPower, ABuyWhoseCostIsPast64BitsIsRefusedWith1206AndChangesNoFigure) {
    LibraryFolder library(std::nullopt);
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    HostProcess host;
    ASSERT_TRUE(host.Start({"--plugin", library.Library(), "--port", port, "--tick-ms", "0", "--heartbeat-ms",
                            "0", "--fill", "none", "--svr-id-ms", "0"}));
    ASSERT_TRUE(host.WaitForStderr("vorn-host: listening on 127.0.0.1:" + port + "\n", kStartTime))
        << host.Stderr();
    testsupport::TcpClient client(std::stoi(port));
    ASSERT_TRUE(client.Connected());
    client.Send(e2e::TradeRequest(6006, {{"Cookie", "1"}, {"Password", "123456"}}));
    const auto unlocked = client.ReadMessage(10s);
    ASSERT_TRUE(unlocked);
    ASSERT_EQ(Member(*unlocked, "SvrResult"), "0") << *unlocked;
    // The orders the changes are for, within the buying power, by the protocol that changes them; nothing
    // fills.
    std::map<int, std::string> orderIds;
    for (const auto& [protocol, code, price] :
         {std::tuple{6003, "00700", kHKOrderPrice}, std::tuple{7003, "PNSL", kUSOrderPrice}}) {
        client.Send(
            e2e::TradeRequest(protocol, e2e::PlaceFields(0, 2, code, price, protocol == 6003 ? 100 : 10)));
        const auto placed = client.ReadMessage(10s);
        ASSERT_TRUE(placed);
        ASSERT_EQ(Member(*placed, "Status"), "1") << *placed;
        orderIds[protocol == 6003 ? 6005 : 7005] = Member(*placed, "OrderID");
    }
    const std::string hk = Figures(client, 6007);
    const std::string us = Figures(client, 7007);
    ASSERT_NE(hk.find("DJZJ=35000000 "), std::string::npos) << hk;
    ASSERT_NE(us.find("DJZJ=8500 "), std::string::npos) << us;

    int cookie = 10;
    for (const OverflowCase& c : kOverflows) {
        SCOPED_TRACE(c.name);
        ++cookie;
        const bool change = c.protocol == 6005 || c.protocol == 7005;
        e2e::Fields fields = e2e::PlaceFields(0, cookie, c.code, c.price, c.qty);
        if (change) {
            fields = {{"EnvType", "0"},
                      {"Cookie", std::to_string(cookie)},
                      {"OrderID", orderIds[c.protocol]},
                      {"Price", std::to_string(c.price)},
                      {"Qty", std::to_string(c.qty)}};
        }
        client.Send(e2e::TradeRequest(c.protocol, fields));
        const auto reply = client.ReadMessage(10s);
        ASSERT_TRUE(reply) << host.Stderr();
        EXPECT_EQ(Member(*reply, "ErrCode"), "1206") << *reply;
        EXPECT_EQ(Member(*reply, "ErrDesc"), "购买力不足") << *reply;
        EXPECT_EQ(Member(*reply, "SvrResult"), "-1") << *reply;
        EXPECT_EQ(Figures(client, 6007), hk);
        EXPECT_EQ(Figures(client, 7007), us);
    }

    EXPECT_EQ(host.Stderr().find("runtime error"), std::string::npos) << host.Stderr();
    ASSERT_TRUE(host.Signal(SIGTERM));
    EXPECT_EQ(host.WaitExit(kStartTime), 0) << host.Stderr();
}

}  // namespace
