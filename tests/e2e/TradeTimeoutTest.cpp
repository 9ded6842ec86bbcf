// Trade requests the host accepts and never answers: 502 "协议超时" at the first sweep after 8 s, and the US
// order the host has taken whose server id does not come in time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;
using std::chrono::milliseconds;

class TradeTimeout : public e2e::BrokerRig {};

TEST_F(TradeTimeout, RequestsTheHostNeverAnswersGet502AfterEightSeconds) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.answers = hostsim::AnswerMode::Silent;
    StartWith(options);
    auto client = Connect();
    const auto start = std::chrono::steady_clock::now();
    client->Send(TradeRequest(6006, {{"Cookie", "1"}, {"Password", e2e::kTradePassword}}));
    client->Send(TradeRequest(6003, e2e::PlaceFields(1, 2, "00700", 350000, 100)));
    client->Send(TradeRequest(
        6005, {{"EnvType", "1"}, {"Cookie", "3"}, {"OrderID", "5"}, {"Price", "350000"}, {"Qty", "100"}}));
    client->Send(
        TradeRequest(6004, {{"EnvType", "1"}, {"Cookie", "4"}, {"OrderID", "5"}, {"SetOrderStatus", "0"}}));
    // The broker knows no order 5 and refuses those at once, with its code for a bad parameter.
    const Fields command = {
        {"Cookie", "0"}, {"EnvType", "1"}, {"LocalID", "0"}, {"OrderID", "5"}, {"SvrResult", "-1"}};
    EXPECT_EQ(client->ReadMessage(), TradeReply(6005, 404, "参数错误", With(command, {{"Cookie", "3"}})));
    EXPECT_EQ(client->ReadMessage(), TradeReply(6004, 404, "参数错误", With(command, {{"Cookie", "4"}})));
    std::string replies;
    for (int i = 0; i < 2; ++i) replies += client->ReadMessage(milliseconds(12000)).value_or("");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(replies, TradeReply(6006, 502, "协议超时", Fields{{"Cookie", "1"}, {"SvrResult", "-1"}}) +
                           TradeReply(6003, 502, "协议超时",
                                      With(e2e::kPlaceOrderBody,
                                           {{"Cookie", "2"}, {"EnvType", "1"}, {"SvrResult", "-1"}})));
    EXPECT_GT(waited, milliseconds(8000));
    EXPECT_LT(waited, milliseconds(8900));
    EXPECT_EQ(e2e::ReadUntilProbe(*client), "");
}

// The order stands at the host; the client keeps its local id and is told the placement succeeded. The
// answer comes late enough that the time-out ends the wait for the server id before the converter gives up.
TEST_F(TradeTimeout, AUSOrderWithoutItsServerIdInTimeIsAnsweredAsPlaced) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.answerMs = 2500;
    options.usServerIdMs = 20000;
    StartWith(options);
    auto client = Connect();
    UnlockWithPassword(*client);
    const auto start = std::chrono::steady_clock::now();
    client->Send(TradeRequest(7003, e2e::PlaceFields(0, 2, "QLTX", 120350, 1)));
    const auto reply = client->ReadMessage(milliseconds(12000));
    const auto waited = std::chrono::steady_clock::now() - start;
    const auto orders = Broker().Orders(hostsim::kUSRealAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(reply, TradeReply(7003, 0, "",
                                With(e2e::kPlaceOrderBody,
                                     {{"Cookie", "2"}, {"LocalID", std::to_string(orders[0].localId)}})));
    EXPECT_GT(waited, milliseconds(8000));
    EXPECT_LT(waited, milliseconds(8900));
}

}  // namespace
