// Change order and set order status over the simulated broker, HK in both environments and US: by server id
// or by a local id converted first, answered at once when the order's status decides, refused without an
// instruction when the request cannot go to the host; no instruction ever reaches the host twice.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

// One market and environment the parameterized tests run against. place, status and change are the
// protocol numbers of the requests, while hostChange and hostStatus are the operation names looked
// up with HostCalls, so they must match the recorded names exactly.
struct MarketCase {
    std::string name;
    hostsim::AccountKey account;
    int env;
    int place;
    int status;
    int change;
    std::string code;
    // Reference price from which Place derives its order: five steps lower, so 350000 - 5 * 200 =
    // 349000 for HK and 120350 - 5 * 10 = 120300 for US.
    long long price;
    // Smallest price move the tests use; the change request lowers the placed price by one of
    // these.
    long long step;
    long long lot;
    const char* hostChange;
    const char* hostStatus;
};

// Must stay above kHKSimulated, which copies it while the statics of this file are initialized in
// order of definition.
const MarketCase kHKReal{"HKReal",
                         hostsim::kHKRealAccount,
                         0,
                         6003,
                         6004,
                         6005,
                         "00700",
                         350000,
                         200,
                         100,
                         "IHostTrade_HK::ChangeOrder",
                         "IHostTrade_HK::SetOrderStatus"};
// The same market in the simulated environment.
const MarketCase kHKSimulated = [] {
    // Protocols, code, prices and host operation names stay those of real trading; the environment
    // in the request and the broker account are what differ.
    MarketCase simulated = kHKReal;
    simulated.name = "HKSimulated";
    simulated.account = hostsim::kHKSimulatedAccount;
    simulated.env = 1;
    return simulated;
}();
const MarketCase kUS{"US",
                     hostsim::kUSRealAccount,
                     0,
                     7003,
                     7004,
                     7005,
                     "QLTX",
                     120350,
                     10,
                     1,
                     "IHostTrade_US::ChangeOrder",
                     "IHostTrade_US::SetOrderStatus"};

// Expected body of a change or status reply. An id that is 0 still appears, as "0", unlike in the
// requests, where ChangeFields and StatusFields leave it out. svrResult is 0 for an accepted
// instruction and -1 for one that was not sent.
Fields CommandBody(const MarketCase& m, int cookie, long long orderId, long long localId, int svrResult) {
    return {{"Cookie", std::to_string(cookie)},
            {"EnvType", std::to_string(m.env)},
            {"LocalID", std::to_string(localId)},
            {"OrderID", std::to_string(orderId)},
            {"SvrResult", std::to_string(svrResult)}};
}

// Gives each test a running broker and one connection that is already unlocked, plus helpers to
// place an order and to build the requests that act on it.
class TradeOrderCommand : public e2e::BrokerRig {
protected:
    void SetUp() override {
        // The broker has to run before the client connects, and the unlock goes over that same
        // connection, so the order of these three steps matters.
        StartWith(e2e::QuickBroker());
        m_client = Connect();
        UnlockWithPassword(*m_client);
    }

    // Places a working buy order below the market and returns it as the broker has it, numbered when asked.
    // Unnumbered US orders are returned before their reply, which waits for the server id.
    hostsim::BrokerOrder Place(const MarketCase& m, bool numbered) {
        // Cookie 2 belongs to the placing; the tests number their own requests from 3, so replies
        // cannot be confused.
        m_client->Send(
            TradeRequest(m.place, e2e::PlaceFields(m.env, 2, m.code, m.price - 5 * m.step, m.lot)));
        // HK replies are read here in both environments. An unnumbered US order skips this, which
        // leaves its place reply in the stream for a later reader such as ReplyOf to pass over.
        if (numbered || m.place == 6003) {
            EXPECT_TRUE(m_client->ReadMessage());
        }
        // Declared outside the lambda so that the list from the last poll is still there after the
        // wait.
        std::vector<hostsim::BrokerOrder> orders;
        Broker().WaitUntil(std::chrono::seconds(5),
                           [&] { return !(orders = Broker().Orders(m.account)).empty(); });
        EXPECT_FALSE(orders.empty());
        if (orders.empty()) return {};
        // This is a snapshot from the poll, and the server id may arrive at any time after it. A
        // caller that needs an order without one checks orderId itself.
        if (!numbered) return orders.back();
        // The local id finds the order again, since it is known from the first snapshot while the
        // server id is still to come.
        return WaitForOrder(m.account, orders.back().localId,
                            [](const hostsim::BrokerOrder& order) { return order.orderId != 0; })
            .value_or(hostsim::BrokerOrder{});
    }

    // The next reply of that protocol, skipping others.
    std::optional<std::string> ReplyOf(int protocol) {
        // The closing quote is part of the mark, so 6005 cannot match a longer number that begins
        // with the same digits.
        const std::string mark = R"("Protocol":")" + std::to_string(protocol) + "\"";
        for (auto reply = m_client->ReadMessage(); reply; reply = m_client->ReadMessage())
            if (reply->find(mark) != std::string::npos) return reply;
        // The stream gave no further message. Replies skipped on the way are consumed and cannot
        // be read again.
        return std::nullopt;
    }

    // An id of 0 means "do not name the order this way": its field is left out of the request
    // altogether. Passing one id and 0 for the other therefore chooses between naming by server id
    // and by local id.
    Fields ChangeFields(const MarketCase& m, int cookie, long long orderId, long long localId,
                        long long price, long long qty) {
        Fields fields = {{"EnvType", std::to_string(m.env)},
                         {"Cookie", std::to_string(cookie)},
                         {"Price", std::to_string(price)},
                         {"Qty", std::to_string(qty)}};
        if (orderId != 0) fields["OrderID"] = std::to_string(orderId);
        if (localId != 0) fields["LocalID"] = std::to_string(localId);
        return fields;
    }
    // Treats ids of 0 as ChangeFields does. The tests here send status 0 to cancel.
    Fields StatusFields(const MarketCase& m, int cookie, long long orderId, long long localId, int status) {
        Fields fields = {{"EnvType", std::to_string(m.env)},
                         {"Cookie", std::to_string(cookie)},
                         {"SetOrderStatus", std::to_string(status)}};
        if (orderId != 0) fields["OrderID"] = std::to_string(orderId);
        if (localId != 0) fields["LocalID"] = std::to_string(localId);
        return fields;
    }

    // All replies arrive on this one connection, so a reply left unread is what the next
    // ReadMessage returns.
    std::unique_ptr<testsupport::TcpClient> m_client;
};

// Adds the parameter to the fixture by a second base, so that plain TEST_F tests can go on using
// TradeOrderCommand without one.
class TradeOrderCommandInMarket : public TradeOrderCommand, public testing::WithParamInterface<MarketCase> {};

TEST_P(TradeOrderCommandInMarket, ChangeThenCancelThenTheStatusAnswersAtOnce) {
    const MarketCase& m = GetParam();
    const hostsim::BrokerOrder order = Place(m, true);
    // With id 0 the requests below would name no order at all, so there is no point in going on.
    ASSERT_NE(order.orderId, 0);
    // One step further from the market keeps the order working. For HK this is 349000 - 200 =
    // 348800 with quantity 200, for US 120300 - 10 = 120290 with quantity 2.
    const long long newPrice = order.price - m.step;
    EXPECT_EQ(
        Ask(*m_client, TradeRequest(m.change, ChangeFields(m, 3, order.orderId, 0, newPrice, 2 * m.lot))),
        TradeReply(m.change, 0, "", CommandBody(m, 3, order.orderId, 0, 0)));
    // The reply alone does not show what the broker holds, so its own record is awaited until both
    // the new price and the new quantity are there.
    const auto changed = WaitForOrder(m.account, order.localId, [&](const hostsim::BrokerOrder& now) {
        return now.qty == 2 * m.lot && now.price == newPrice;
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(Ask(*m_client, TradeRequest(m.status, StatusFields(m, 4, order.orderId, 0, 0))),
              TradeReply(m.status, 0, "", CommandBody(m, 4, order.orderId, 0, 0)));
    // The next two answers depend on the order being cancelled (status 6). Were it still working,
    // those requests could go to the host and spoil the counts at the end.
    ASSERT_TRUE(WaitForOrder(m.account, order.localId, [](const auto& now) { return now.status == 6; }));
    // Cancelled already: the cancel succeeds and the change is not allowed, neither asking the host.
    EXPECT_EQ(Ask(*m_client, TradeRequest(m.status, StatusFields(m, 5, order.orderId, 0, 0))),
              TradeReply(m.status, 0, "Success!", CommandBody(m, 5, order.orderId, 0, 0)));
    EXPECT_EQ(Ask(*m_client, TradeRequest(m.change, ChangeFields(m, 6, order.orderId, 0, newPrice, m.lot))),
              TradeReply(m.change, 504, "当前请求不允许", CommandBody(m, 6, order.orderId, 0, 0)));
    // Two changes and two cancels were requested, but one of each became an instruction: the
    // second pair was answered from the order's status.
    EXPECT_EQ(HostCalls(m.hostChange).size(), 1u);
    EXPECT_EQ(HostCalls(m.hostStatus).size(), 1u);
}

// Simulated trading has no local ids, so only real trading converts.
class TradeOrderConversionInMarket : public TradeOrderCommandInMarket {};

// Sent before the host knows the server id: the request waits for the conversion and goes to the host once.
TEST_P(TradeOrderConversionInMarket, ALocalIdIsConvertedAndTheRequestSentOnce) {
    const MarketCase& m = GetParam();
    const hostsim::BrokerOrder order = Place(m, false);
    // If the server id were already known, the request would have nothing to wait for and the test
    // would prove nothing about the conversion.
    ASSERT_EQ(order.orderId, 0);
    const long long newPrice = order.price - m.step;
    // Order id 0 leaves OrderID out, so the local id is the sole name the request gives.
    m_client->Send(TradeRequest(m.change, ChangeFields(m, 3, 0, order.localId, newPrice, 2 * m.lot)));
    // For US the reply to the placing is still unread and may come first, hence the search by
    // protocol.
    const auto reply = ReplyOf(m.change);
    // Fetches the server id from the broker itself, to compare with the one the plug-in found by
    // converting.
    const auto numbered =
        WaitForOrder(m.account, order.localId, [](const auto& now) { return now.orderId != 0; });
    ASSERT_TRUE(numbered);
    EXPECT_EQ(reply, TradeReply(m.change, 0, "", CommandBody(m, 3, numbered->orderId, order.localId, 0)));
    const auto calls = HostCalls(m.hostChange);
    ASSERT_EQ(calls.size(), 1u);
    // Recorded HK calls start with the environment, which puts the order id at index 1; US calls
    // have no environment, so it is at index 0.
    EXPECT_EQ(calls[0].numbers.at(m.env == 0 && m.place == 6003 ? 1 : 0), numbered->orderId);
}

// The last argument names each test after its case, so names must be unique and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Markets, TradeOrderCommandInMarket, testing::Values(kHKReal, kHKSimulated, kUS),
                         [](const auto& info) { return info.param.name; });
// Deriving the fixture does not bring the base suite's TEST_P along; this runs the conversion test
// alone, for the two real markets.
INSTANTIATE_TEST_SUITE_P(Markets, TradeOrderConversionInMarket, testing::Values(kHKReal, kUS),
                         [](const auto& info) { return info.param.name; });

// A request with the complete reply it must get, compared as text.
struct RefusedCase {
    std::string name;
    int protocol;
    Fields request;
    std::string reply;
};

class TradeOrderCommandRefused : public TradeOrderCommand, public testing::WithParamInterface<RefusedCase> {};

// None of these reaches the host.
TEST_P(TradeOrderCommandRefused, IsAnsweredWithoutAnInstruction) {
    EXPECT_EQ(Ask(*m_client, TradeRequest(GetParam().protocol, GetParam().request)), GetParam().reply);
    // All four operations are checked whatever the protocol, so an instruction sent to the wrong
    // market would show up too.
    for (const char* operation : {"IHostTrade_HK::ChangeOrder", "IHostTrade_HK::SetOrderStatus",
                                  "IHostTrade_US::ChangeOrder", "IHostTrade_US::SetOrderStatus"})
        EXPECT_TRUE(HostCalls(operation).empty()) << operation;
}

// Reply body with nothing of the request but its cookie. Cases whose reply also repeats the
// environment or order id add those fields to it.
const Fields kOnlyCookie = With(e2e::kOrderCommandBody, {{"Cookie", "3"}, {"SvrResult", "-1"}});

// Refusals with 404 expect the bare cookie body even when the request named an environment or an
// id, as "SimulatedLocalId" does with 1 and 12. Those with 400 expect the request's environment
// and order id as well.
INSTANTIATE_TEST_SUITE_P(
    Requests, TradeOrderCommandRefused,
    testing::Values(
        RefusedCase{
            "SimulatedLocalId",
            6005,
            {{"EnvType", "1"}, {"Cookie", "3"}, {"LocalID", "12"}, {"Price", "350000"}, {"Qty", "100"}},
            TradeReply(6005, 404, "参数错误，仿真交易不支持LocalID!", kOnlyCookie)},
        RefusedCase{"SimulatedLocalIdStatus",
                    6004,
                    {{"EnvType", "1"}, {"Cookie", "3"}, {"LocalID", "12"}, {"SetOrderStatus", "0"}},
                    TradeReply(6004, 404, "参数错误，仿真交易不支持LocalID!", kOnlyCookie)},
        RefusedCase{"ChangeToNoQuantity",
                    6005,
                    {{"EnvType", "0"}, {"Cookie", "3"}, {"OrderID", "5"}, {"Price", "350000"}, {"Qty", "0"}},
                    TradeReply(6005, 404, "参数错误！", kOnlyCookie)},
        RefusedCase{"USChangeToNegativeQuantity",
                    7005,
                    {{"EnvType", "0"}, {"Cookie", "3"}, {"OrderID", "5"}, {"Price", "120350"}, {"Qty", "-1"}},
                    TradeReply(7005, 404, "参数错误！", kOnlyCookie)},
        RefusedCase{"NoOrderNamed",
                    6005,
                    {{"EnvType", "0"}, {"Cookie", "3"}, {"Price", "350000"}, {"Qty", "100"}},
                    TradeReply(6005, 400, "发送失败", kOnlyCookie)},
        RefusedCase{"StatusOfNoOrder",
                    6004,
                    {{"EnvType", "1"}, {"Cookie", "3"}, {"SetOrderStatus", "0"}},
                    TradeReply(6004, 400, "发送失败", With(kOnlyCookie, {{"EnvType", "1"}}))},
        RefusedCase{"USStatusOtherThanCancel",
                    7004,
                    {{"EnvType", "0"}, {"Cookie", "3"}, {"OrderID", "5"}, {"SetOrderStatus", "1"}},
                    TradeReply(7004, 400, "发送失败", With(kOnlyCookie, {{"OrderID", "5"}}))},
        RefusedCase{
            "USSimulatedChange",
            7005,
            {{"EnvType", "1"}, {"Cookie", "3"}, {"OrderID", "5"}, {"Price", "120350"}, {"Qty", "1"}},
            TradeReply(7005, 400, "发送失败", With(kOnlyCookie, {{"EnvType", "1"}, {"OrderID", "5"}}))}),
    [](const auto& info) { return info.param.name; });

// The converter asks as the request comes and on every tick, 100 ms apart, and gives up at the 62nd tick; the
// reply says the request was not sent. The ticks are counted: a busy machine makes them late, not fewer.
TEST_F(TradeOrderCommand, ALocalIdTheHostNeverLearnsEndsInSendFailedAfterTheRetries) {
    // One question on arrival and one for each of the 62 ticks, 63 in all.
    constexpr std::size_t kAsks = 1 + 62;
    const auto start = std::chrono::steady_clock::now();
    m_client->Send(TradeRequest(6004, StatusFields(kHKReal, 3, 0, 424242, 0)));
    // The ticks take about 6.2 seconds, so the wait is long enough for a machine that runs them
    // late.
    const auto reply = m_client->ReadMessage(std::chrono::seconds(30));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply, TradeReply(6004, 400, "发送失败", CommandBody(kHKReal, 3, 0, 424242, -1)));
    // 62 ticks of 100 ms make 6200 ms; the bound leaves 400 ms for timer inaccuracy. There is no
    // upper bound, as late ticks are allowed.
    EXPECT_GT(waited, std::chrono::milliseconds(5800));
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetSvrOrderID").size(), kAsks);
    EXPECT_TRUE(HostCalls("IHostTrade_HK::SetOrderStatus").empty());
}

// Built on BrokerRig directly, because the SetUp of TradeOrderCommand would already have started a
// broker that does not have the fill mode needed here.
class TradeOrderCommandFilled : public e2e::BrokerRig {};

TEST_F(TradeOrderCommandFilled, AFilledOrderIsRefusedByTheHostWithItsCode) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.fill = hostsim::FillMode::All;
    StartWith(options);
    auto client = Connect();
    client->Send(TradeRequest(6003, e2e::PlaceFields(1, 2, "00700", 350000, 100)));
    // Takes the place reply out of the stream, so that the read at the end gets the answer to the
    // change.
    ASSERT_TRUE(client->ReadMessage());
    long long orderId = 0;
    ASSERT_TRUE(Broker().WaitUntil(std::chrono::seconds(5), [&] {
        const auto orders = Broker().Orders(hostsim::kHKSimulatedAccount);
        // The change must not be sent before the order is filled (status 3), and the id is stored
        // only then. The test for an empty list protects orders[0] while the order has not reached
        // the broker.
        if (orders.empty() || orders[0].status != 3) return false;
        orderId = orders[0].orderId;
        return true;
    }));
    const std::string id = std::to_string(orderId);
    client->Send(TradeRequest(
        6005, {{"EnvType", "1"}, {"Cookie", "3"}, {"OrderID", id}, {"Price", "350200"}, {"Qty", "200"}}));
    // A filled order gets code 1202 with its own text, not the 504 that a cancelled order gets
    // from its status.
    EXPECT_EQ(
        client->ReadMessage(),
        TradeReply(
            6005, 1202, "订单已全部成交，不能修改或撤销",
            Fields{
                {"Cookie", "3"}, {"EnvType", "1"}, {"LocalID", "0"}, {"OrderID", id}, {"SvrResult", "-1"}}));
}

}  // namespace
