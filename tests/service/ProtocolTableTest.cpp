#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"
#include "support/ApiText.h"
#include "support/PluginHarness.h"
#include "support/TcpClient.h"

namespace {

// The two lookups a server makes in its service's table.
struct TableLookup {
    const ProtocolRow* (*find)(int protocol);
    bool (*servesRequest)(int protocol);
};
constexpr TableLookup kQuote{QuoteProtocols::Find, QuoteProtocols::ServesRequest};
constexpr TableLookup kTrade{TradeProtocols::Find, TradeProtocols::ServesRequest};

struct RoutingCase {
    const char* name;
    TableLookup table;
    int protocol;
    std::optional<ProtocolRole> role;  // nothing: no row, the number gets the 404 reply
};

class ProtocolRoutingTest : public testing::TestWithParam<RoutingCase> {};

TEST_P(ProtocolRoutingTest, NumberHasItsRole) {
    const RoutingCase& c = GetParam();
    const ProtocolRow* row = c.table.find(c.protocol);
    EXPECT_EQ(row != nullptr ? std::optional(row->role) : std::nullopt, c.role);
    EXPECT_EQ(c.table.servesRequest(c.protocol), c.role == ProtocolRole::Request);
}

constexpr auto kRequest = ProtocolRole::Request;
constexpr auto kPush = ProtocolRole::Push;

INSTANTIATE_TEST_SUITE_P(
    Numbers, ProtocolRoutingTest,
    testing::Values(RoutingCase{"QuoteBasicPriceIsServed", kQuote, 1001, kRequest},
                    RoutingCase{"QuoteGapAfterGearsHasNoRow", kQuote, 1003, std::nullopt},
                    RoutingCase{"QuotePushRegistrationIsServed", kQuote, 1008, kRequest},
                    RoutingCase{"QuoteGapBeforeIntradayHasNoRow", kQuote, 1009, std::nullopt},
                    RoutingCase{"QuoteSnapshotIsServed", kQuote, 1015, kRequest},
                    RoutingCase{"QuoteGapAfterSnapshotHasNoRow", kQuote, 1016, std::nullopt},
                    RoutingCase{"QuoteBatchBasicPushIsOnlyPushed", kQuote, 1030, kPush},
                    RoutingCase{"QuoteBrokerQueuePushIsOnlyPushed", kQuote, 1035, kPush},
                    RoutingCase{"QuoteHeartbeatIsOnlyPushed", kQuote, 1036, kPush},
                    RoutingCase{"QuoteUserSwitchIsServed", kQuote, 1037, kRequest},
                    RoutingCase{"QuoteSuspensionIsTheLastServed", kQuote, 1039, kRequest},
                    RoutingCase{"QuoteNumberAfterTheLastHasNoRow", kQuote, 1040, std::nullopt},
                    RoutingCase{"TradeNumberHasNoQuoteRow", kQuote, 6003, std::nullopt},
                    RoutingCase{"HKPlaceOrderIsServed", kTrade, 6003, kRequest},
                    RoutingCase{"UnlockIsServed", kTrade, 6006, kRequest},
                    RoutingCase{"HKHistoryDealsIsTheLastHKQuery", kTrade, 6012, kRequest},
                    RoutingCase{"NumberAfterTheHKQueriesHasNoRow", kTrade, 6013, std::nullopt},
                    RoutingCase{"HKSubscriptionIsServed", kTrade, 6100, kRequest},
                    RoutingCase{"HKOrderPushIsOnlyPushed", kTrade, 6200, kPush},
                    RoutingCase{"HKDealPushIsOnlyPushed", kTrade, 6201, kPush},
                    RoutingCase{"USPlaceOrderIsServed", kTrade, 7003, kRequest},
                    RoutingCase{"NoUSUnlock", kTrade, 7006, std::nullopt},
                    RoutingCase{"USAccountIsServed", kTrade, 7007, kRequest},
                    RoutingCase{"USSubscriptionIsServed", kTrade, 7100, kRequest},
                    RoutingCase{"USDealPushIsOnlyPushed", kTrade, 7201, kPush},
                    RoutingCase{"QuoteNumberHasNoTradeRow", kTrade, 1001, std::nullopt}),
    [](const testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

// A number known at compile time finds its row, also where two numbers share a codec.
static_assert(std::is_same_v<QuoteProtocol<1035>::Codec, CProtoBrokerQueue>);
static_assert(std::is_same_v<TradeProtocol<7003>::Req, PlaceOrder_Req>);

// A request of the header alone reads with every codec (a missing body reads as empty in both families);
// written back it carries the row's own number.
template <class Table>
void ExpectEveryRowReadsAndEchoesItsNumber() {
    Table::ForEach([]<class Row>(std::type_identity<Row>) {
        const std::string number = std::to_string(Row::kProtocol);
        Json::Value root;
        root["Version"] = "1";
        root["Protocol"] = number;
        typename Row::Req req;
        EXPECT_TRUE(Row::ReadRequest(root, req)) << number;
        EXPECT_EQ(req.Protocol, Row::kProtocol);
        Json::Value echo;
        EXPECT_TRUE(typename Row::Codec(&req, nullptr).MakeReqJson(echo)) << number;
        EXPECT_EQ(echo["Protocol"].asString(), number);
        EXPECT_EQ(echo["Version"].asString(), "1") << number;
    });
}

TEST(ProtocolTableTest, EveryQuoteRowReadsAndEchoesItsNumber) {
    ExpectEveryRowReadsAndEchoesItsNumber<QuoteProtocols>();
}

TEST(ProtocolTableTest, EveryTradeRowReadsAndEchoesItsNumber) {
    ExpectEveryRowReadsAndEchoesItsNumber<TradeProtocols>();
}

// A small service made of the same form: handlers that declare their rows out of order, one of them two rows,
// one only a push, and a row its server writes itself.
struct FakeHandler {
    std::vector<int> heard;  // the numbers routed to it
};
struct GearHandler : FakeHandler {
    using Protocols = ProtocolRows<RequestRow<1002, CProtoGearPrice>>;
};
struct BatchPusher : FakeHandler {
    using Protocols = ProtocolRows<PushRow<1030, CProtoPushBatchBasic>>;
};
struct PriceHandler : FakeHandler {
    using Protocols = ProtocolRows<PushRow<1035, CProtoBrokerQueue>, RequestRow<1001, CProtoBasicPrice>>;
};
using FakeHandlers = HandlerSet<GearHandler, BatchPusher, PriceHandler>;
using FakeTable = ProtocolTable<FakeHandlers, PushRow<1036, CProtoPushHeartBeat>>;

static_assert(kServedProtocol<GearHandler> == 1002);
static_assert(kServedProtocol<BatchPusher> == 0, "a push sender serves no request");
static_assert(kServedProtocol<PriceHandler> == 1001, "the request row counts, wherever it is listed");
static_assert(std::is_same_v<FakeTable::Row<1035>::Codec, CProtoBrokerQueue>);
static_assert(FakeTable::Within(1001, 1036) && !FakeTable::Within(1002, 1036));

std::vector<std::pair<int, ProtocolRole>> RowsOf(const auto& rows) {
    std::vector<std::pair<int, ProtocolRole>> list;
    for (const ProtocolRow& row : rows) list.emplace_back(row.protocol, row.role);
    return list;
}

const std::vector<std::pair<int, ProtocolRole>> kFakeRowsAscending = {
    {1001, kRequest}, {1002, kRequest}, {1030, kPush}, {1035, kPush}, {1036, kPush}};

TEST(ProtocolTableForm, RowsComeInAscendingOrderWhateverOrderTheyAreDeclaredIn) {
    EXPECT_EQ(RowsOf(FakeTable::kRows), kFakeRowsAscending);
}

TEST(ProtocolTableForm, EveryRowIsWalkedOnceInTheOrderOfTheRows) {
    std::vector<std::pair<int, ProtocolRole>> walked;
    FakeTable::ForEach(
        [&]<class Row>(std::type_identity<Row>) { walked.emplace_back(Row::kProtocol, Row::kRole); });
    EXPECT_EQ(walked, kFakeRowsAscending);
}

TEST(ProtocolTableForm, FindGivesTheRowOfTheNumberOrNone) {
    for (const auto& [protocol, role] : kFakeRowsAscending) {
        const ProtocolRow* row = FakeTable::Find(protocol);
        ASSERT_NE(row, nullptr) << protocol;
        EXPECT_EQ(row->protocol, protocol);
        EXPECT_EQ(row->role, role) << protocol;
        EXPECT_EQ(FakeTable::ServesRequest(protocol), role == kRequest) << protocol;
    }
    EXPECT_EQ(FakeTable::Find(1003), nullptr);
    EXPECT_FALSE(FakeTable::ServesRequest(1003));
}

struct RouteCase {
    const char* name;
    int protocol;
    std::vector<int> gear, batch, price;  // what each handler hears
};

class HandlerSetRoute : public testing::TestWithParam<RouteCase> {};

TEST_P(HandlerSetRoute, OnlyTheHandlerOfTheRequestRowHearsTheNumber) {
    const RouteCase& c = GetParam();
    FakeHandlers handlers;
    const bool routed =
        handlers.Route(c.protocol, [&](FakeHandler& handler) { handler.heard.push_back(c.protocol); });
    EXPECT_EQ(routed, !(c.gear.empty() && c.batch.empty() && c.price.empty()));
    EXPECT_EQ(handlers.Get<GearHandler>().heard, c.gear);
    EXPECT_EQ(handlers.Get<BatchPusher>().heard, c.batch);
    EXPECT_EQ(handlers.Get<PriceHandler>().heard, c.price);
}

INSTANTIATE_TEST_SUITE_P(Numbers, HandlerSetRoute,
                         testing::Values(RouteCase{"RequestRowListedSecond", 1001, {}, {}, {1001}},
                                         RouteCase{"RequestRowOfTheFirstHandler", 1002, {1002}, {}, {}},
                                         RouteCase{"NumberWithoutRow", 1003, {}, {}, {}},
                                         RouteCase{"PushOfAPushSender", 1030, {}, {}, {}},
                                         RouteCase{"PushOfAHandlerThatServesAnother", 1035, {}, {}, {}},
                                         RouteCase{"PushTheServerWrites", 1036, {}, {}, {}}),
                         [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST(HandlerSetWalk, EveryHandlerIsVisitedInListOrder) {
    FakeHandlers handlers;
    std::vector<const FakeHandler*> visited;
    handlers.ForEach([&](FakeHandler& handler) { visited.push_back(&handler); });
    EXPECT_EQ(visited,
              (std::vector<const FakeHandler*>{&handlers.Get<GearHandler>(), &handlers.Get<BatchPusher>(),
                                               &handlers.Get<PriceHandler>()}));
}

// Through the plug-in in the simulated host: each row's number alone, then a 403 request, whose answer comes
// once the line before it was handled. A push row gets the 404 of a number nobody serves; a request row
// reaches its handler, whose answers (if any) are never that 404.
template <class Table>
void ExpectRequestRowsReachAHandlerAndPushRowsGet404() {
    e2e::PluginHarness plugin;
    std::string error;
    ASSERT_TRUE(plugin.Start(error)) << error;
    testsupport::TcpClient client(plugin.Port());
    Table::ForEach([&]<class Row>(std::type_identity<Row>) {
        const std::string number = std::to_string(Row::kProtocol);
        ASSERT_TRUE(client.Send(R"({"Version":"1","Protocol":")" + number + R"("})" + "\r\n" +
                                e2e::Request403(9900) + "\r\n"));
        std::vector<std::string> before;
        for (auto reply = client.ReadMessage(); reply.has_value() && *reply != e2e::Reply403(9900);
             reply = client.ReadMessage())
            before.push_back(*reply);
        const std::string unknown = e2e::ReplyText(number, "404", "协议号错误！");
        if constexpr (Row::kRole == ProtocolRole::Push) {
            EXPECT_THAT(before, testing::Contains(unknown)) << number;
        } else {
            EXPECT_THAT(before, testing::Not(testing::Contains(unknown))) << number;
        }
    });
}

TEST(ProtocolTableRouting, EveryQuoteRequestRowReachesAHandlerAndEveryQuotePushRowGets404) {
    ExpectRequestRowsReachAHandlerAndPushRowsGet404<QuoteProtocols>();
}

TEST(ProtocolTableRouting, EveryTradeRequestRowReachesAHandlerAndEveryTradePushRowGets404) {
    ExpectRequestRowsReachAHandlerAndPushRowsGet404<TradeProtocols>();
}

}  // namespace
