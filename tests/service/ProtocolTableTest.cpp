#include <gtest/gtest.h>
#include <json/value.h>

#include <optional>
#include <string>
#include <type_traits>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/service/TradeProtocols.h"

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

}  // namespace
