/*
 * Checks the tables that tie a protocol number to its row, meaning its role and its codec. The
 * numbers of the quote and trade services are checked while compiling; at run time each row of
 * both tables is walked with ForEach and a bare header is sent through its codec and back. A small
 * table built from fake handlers then shows the order of rows, the lookups and the routing, with
 * its contents known in full. The last tests send one line per row through the running plug-in,
 * whose host clock they move by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"
#include "support/ApiText.h"
#include "support/Marker.h"
#include "support/PluginHarness.h"
#include "support/RowProbe.h"
#include "support/TcpClient.h"

namespace {

// Short names for the two roles, used in the compile-time checks and in the tables of expected
// rows.
constexpr auto kRequest = ProtocolRole::Request;
constexpr auto kPush = ProtocolRole::Push;

// The role a number has in a service's table; nothing: no row, the number gets the 404 reply. The compiler
// checks every number of the services here, so a number that moves or vanishes stops the build; the lookups
// a server makes in a table are tested on a table of this file below.
template <class Table>
constexpr bool HasRole(int protocol, std::optional<ProtocolRole> role) {
    // For a number without a row the index is not below the size, so the bound has to be tested
    // before kRows is read.
    const std::size_t at = protocoltable::IndexOf(Table::kRows, protocol);
    // Both sides are optionals, so "no row" equals only an expected std::nullopt. For 1030 the
    // left side holds Push: the check succeeds with kPush and fails with kRequest or std::nullopt.
    return (at < Table::kRows.size() ? std::optional(Table::kRows[at].role) : std::nullopt) == role;
}

static_assert(HasRole<QuoteProtocols>(1001, kRequest), "quote basic price is served");
static_assert(HasRole<QuoteProtocols>(1003, std::nullopt), "quote gap after gears has no row");
static_assert(HasRole<QuoteProtocols>(1008, kRequest), "quote push registration is served");
static_assert(HasRole<QuoteProtocols>(1009, std::nullopt), "quote gap before intraday has no row");
static_assert(HasRole<QuoteProtocols>(1015, kRequest), "quote snapshot is served");
static_assert(HasRole<QuoteProtocols>(1016, std::nullopt), "quote gap after snapshot has no row");
static_assert(HasRole<QuoteProtocols>(1030, kPush), "quote batch basic push is only pushed");
static_assert(HasRole<QuoteProtocols>(1035, kPush), "quote broker queue push is only pushed");
static_assert(HasRole<QuoteProtocols>(1036, kPush), "quote heartbeat is only pushed");
static_assert(HasRole<QuoteProtocols>(1037, kRequest), "quote user switch is served");
static_assert(HasRole<QuoteProtocols>(1039, kRequest), "quote suspension is the last served");
static_assert(HasRole<QuoteProtocols>(1040, std::nullopt), "quote number after the last has no row");
// Each service is also asked for a number of the other one, so that rows mixed into the wrong
// table stop the build: 6003 must be absent here and 1001 absent from the trade table.
static_assert(HasRole<QuoteProtocols>(6003, std::nullopt), "trade number has no quote row");
static_assert(HasRole<TradeProtocols>(6003, kRequest), "HK place order is served");
static_assert(HasRole<TradeProtocols>(6006, kRequest), "unlock is served");
static_assert(HasRole<TradeProtocols>(6012, kRequest), "HK history deals is the last HK query");
static_assert(HasRole<TradeProtocols>(6013, std::nullopt), "number after the HK queries has no row");
static_assert(HasRole<TradeProtocols>(6100, kRequest), "HK subscription is served");
static_assert(HasRole<TradeProtocols>(6200, kPush), "HK order push is only pushed");
static_assert(HasRole<TradeProtocols>(6201, kPush), "HK deal push is only pushed");
static_assert(HasRole<TradeProtocols>(7003, kRequest), "US place order is served");
// HK has a row at 6006 for the unlock, while the US number built the same way must stay without
// one.
static_assert(HasRole<TradeProtocols>(7006, std::nullopt), "no US unlock");
static_assert(HasRole<TradeProtocols>(7007, kRequest), "US account is served");
static_assert(HasRole<TradeProtocols>(7100, kRequest), "US subscription is served");
static_assert(HasRole<TradeProtocols>(7201, kPush), "US deal push is only pushed");
static_assert(HasRole<TradeProtocols>(1001, std::nullopt), "quote number has no trade row");

// A number known at compile time finds its row, also where two numbers share a codec.
static_assert(std::is_same_v<QuoteProtocol<1035>::Codec, CProtoBrokerQueue>);
static_assert(std::is_same_v<TradeProtocol<7003>::Req, PlaceOrder_Req>);

// A request of the header alone reads with every codec (a missing body reads as empty in both families);
// written back it carries the row's own number.
template <class Table>
void ExpectEveryRowReadsAndEchoesItsNumber() {
    // The type_identity argument carries nothing but the row's type, so the lambda can use
    // Row::Req and Row::Codec without a row object.
    Table::ForEach([]<class Row>(std::type_identity<Row>) {
        const std::string number = std::to_string(Row::kProtocol);
        Json::Value root;
        // The header goes in as text, the protocol number included; the comparison of req.Protocol
        // with an int further down shows that reading turned it into a number.
        root["Version"] = "1";
        root["Protocol"] = number;
        typename Row::Req req;
        EXPECT_TRUE(Row::ReadRequest(root, req)) << number;
        EXPECT_EQ(req.Protocol, Row::kProtocol);
        Json::Value echo;
        // Only the request is handed to the codec. MakeReqJson has to work with a null second
        // pointer, as there is nothing but a request to write.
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
    // The handlers never fill this themselves. The callback the route test passes to Route does,
    // so the list shows whom Route picked.
    std::vector<int> heard;  // the numbers routed to it
};
// Listed first in the set although its number 1002 is above the 1001 of the last handler, so list
// order and number order differ.
struct GearHandler : FakeHandler {
    using Protocols = ProtocolRows<RequestRow<1002, CProtoGearPrice>>;
};
struct BatchPusher : FakeHandler {
    using Protocols = ProtocolRows<PushRow<1030, CProtoPushBatchBasic>>;
};
// The push row stands before the request row on purpose: code that took a handler's first row as
// the one it serves would give 1035 instead of 1001.
struct PriceHandler : FakeHandler {
    using Protocols = ProtocolRows<PushRow<1035, CProtoBrokerQueue>, RequestRow<1001, CProtoBasicPrice>>;
};
using FakeHandlers = HandlerSet<GearHandler, BatchPusher, PriceHandler>;
using FakeTable = ProtocolTable<FakeHandlers, PushRow<1036, CProtoPushHeartBeat>>;

// The value is the number of the handler's request row, or 0 when it has push rows only.
static_assert(kServedProtocol<GearHandler> == 1002);
static_assert(kServedProtocol<BatchPusher> == 0, "a push sender serves no request");
static_assert(kServedProtocol<PriceHandler> == 1001, "the request row counts, wherever it is listed");
static_assert(std::is_same_v<FakeTable::Row<1035>::Codec, CProtoBrokerQueue>);
// Within holds when the whole table lies between the two bounds, both included. With 1002 as the
// lower bound the row 1001 falls outside, so the answer is false.
static_assert(FakeTable::Within(1001, 1036) && !FakeTable::Within(1002, 1036));

// Turns rows into plain pairs, so that a whole table can be compared with an expected list in one
// step.
std::vector<std::pair<int, ProtocolRole>> RowsOf(const auto& rows) {
    std::vector<std::pair<int, ProtocolRole>> list;
    for (const ProtocolRow& row : rows) list.emplace_back(row.protocol, row.role);
    return list;
}

// The rows of the three handlers merged with 1036, which belongs to no handler and is given to the
// table directly.
const std::vector<std::pair<int, ProtocolRole>> kFakeRowsAscending = {
    {1001, kRequest}, {1002, kRequest}, {1030, kPush}, {1035, kPush}, {1036, kPush}};

TEST(ProtocolTableForm, RowsComeInAscendingOrderWhateverOrderTheyAreDeclaredIn) {
    // Declared, the numbers run 1002, 1030, 1035, 1001, 1036, so a table that merely joined the
    // lists would fail here.
    EXPECT_EQ(RowsOf(FakeTable::kRows), kFakeRowsAscending);
}

TEST(ProtocolTableForm, EveryRowIsWalkedOnceInTheOrderOfTheRows) {
    std::vector<std::pair<int, ProtocolRole>> walked;
    // ForEach goes through row types while kRows holds row values. Comparing both with the same
    // list keeps the two views from drifting apart.
    FakeTable::ForEach(
        [&]<class Row>(std::type_identity<Row>) { walked.emplace_back(Row::kProtocol, Row::kRole); });
    EXPECT_EQ(walked, kFakeRowsAscending);
}

TEST(ProtocolTableForm, FindGivesTheRowOfTheNumberOrNone) {
    for (const auto& [protocol, role] : kFakeRowsAscending) {
        const ProtocolRow* row = FakeTable::Find(protocol);
        // Has to be an ASSERT, as the pointer is dereferenced on the next lines.
        ASSERT_NE(row, nullptr) << protocol;
        EXPECT_EQ(row->protocol, protocol);
        EXPECT_EQ(row->role, role) << protocol;
        // Having a row is not enough to be served: 1030 is found by Find, yet ServesRequest is
        // false for it because its role is Push.
        EXPECT_EQ(FakeTable::ServesRequest(protocol), role == kRequest) << protocol;
    }
    // 1003 lies between the rows 1002 and 1030, so a lookup that settled for the nearest row would
    // be caught.
    EXPECT_EQ(FakeTable::Find(1003), nullptr);
    EXPECT_FALSE(FakeTable::ServesRequest(1003));
}

struct RouteCase {
    const char* name;
    int protocol;
    // At most one of the lists is filled in a case. Three empty lists mean that Route must find no
    // handler.
    std::vector<int> gear, batch, price;  // what each handler hears
};

class HandlerSetRoute : public testing::TestWithParam<RouteCase> {};

TEST_P(HandlerSetRoute, OnlyTheHandlerOfTheRequestRowHearsTheNumber) {
    const RouteCase& c = GetParam();
    // Built anew for each case, so nothing heard in an earlier case can count.
    FakeHandlers handlers;
    const bool routed =
        handlers.Route(c.protocol, [&](FakeHandler& handler) { handler.heard.push_back(c.protocol); });
    // The expected result follows from the lists: for 1001 the price list holds a number, so Route
    // must return true; for 1030 the three are empty, so it must return false.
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
    // Addresses are compared, which proves that the set's own handlers are visited and not copies.
    // The order is that of the HandlerSet arguments, not that of their numbers.
    EXPECT_EQ(visited,
              (std::vector<const FakeHandler*>{&handlers.Get<GearHandler>(), &handlers.Get<BatchPusher>(),
                                               &handlers.Get<PriceHandler>()}));
}

// Through the plug-in in the simulated host, on a clock that moves only once each line is handled, as
// support/RowProbe.h tells.
template <class Table>
void ExpectRequestRowsReachTheirHandlersAndPushRowsGet404() {
    hostsim::SimHostOptions options;
    // How far the host's clock is moved for each row. It is simulated time, so the test does not
    // wait for it.
    constexpr std::int64_t kHostAnswersDueMs = 1000;
    options.manualClock = true;
    options.heartbeatMs = 0;
    options.tickMs = 0;
    e2e::PluginHarness plugin(std::string{}, options);
    std::string error;
    // The port is asked for only after a successful start; a failure here ends the test with the
    // plug-in's own error text.
    ASSERT_TRUE(plugin.Start(error)) << error;
    testsupport::TcpClient client(plugin.Port());
    // The recorder keeps adding up over the whole walk, so one row's effect shows only as the
    // difference between two readings.
    const auto switches = [&] {
        return plugin.Host().Recorder().CallsOf("IHostQuoteRequest::SwitchUser").size();
    };
    Table::ForEach([&]<class Row>(std::type_identity<Row>) {
        // Read before the line is sent; read later, the count could already include this row's own
        // call.
        const std::size_t before = switches();
        // An ASSERT inside the lambda leaves only the lambda, so after a failure the walk still
        // goes on to the next row.
        ASSERT_TRUE(client.Send(testsupport::RowProbeLine<Row>() + "\r\n"));
        // Once the line is handled, what it asked the host falls due, and its answer is handled.
        std::optional<std::vector<std::string>> replies = testsupport::ReadUntilMarker(client);
        // The clock may move only after the marker has come back, since until then the line may
        // not have been handled and the host not yet asked.
        ASSERT_TRUE(replies.has_value()) << Row::kProtocol;
        plugin.RunOnWindowThread([&] { plugin.Host().ManualClock()->Advance(kHostAnswersDueMs); });
        const std::optional<std::vector<std::string>> answered = testsupport::ReadUntilMarkers(client);
        ASSERT_TRUE(answered.has_value()) << Row::kProtocol;
        // A row may be answered at once, as with a 404, or only after the host's answer, so the
        // replies from before and after the advance are judged together.
        replies->insert(replies->end(), answered->begin(), answered->end());
        testsupport::ExpectRowReachedItsHandler<Row>(*replies, before, switches());
    });
}

TEST(ProtocolTableRouting, EveryQuoteRequestRowReachesItsHandlerAndEveryQuotePushRowGets404) {
    ExpectRequestRowsReachTheirHandlersAndPushRowsGet404<QuoteProtocols>();
}

TEST(ProtocolTableRouting, EveryTradeRequestRowReachesItsHandlerAndEveryTradePushRowGets404) {
    ExpectRequestRowsReachTheirHandlersAndPushRowsGet404<TradeProtocols>();
}

}  // namespace
