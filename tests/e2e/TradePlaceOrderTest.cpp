// Place order over the simulated broker, HK in both environments and US: the price moved onto the step,
// the unlock each needs, the host's refusals and answers, and the US wait for the server order id.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "TradeBrokerKit.h"

namespace {

using e2e::Fields;
using e2e::PlaceFields;
using e2e::TradeReply;
using e2e::TradeRequest;
using e2e::With;

// The error body of a placement: the request's EnvType and Cookie, SvrResult -1.
Fields FailedPlaceBody(int env, int cookie) {
    // With lays these members over the common placement body, and the others keep their values
    // there. A caller whose failed order did reach the broker adds its LocalID on top, as the
    // rejected-order test does.
    return With(e2e::kPlaceOrderBody,
                {{"EnvType", std::to_string(env)}, {"Cookie", std::to_string(cookie)}, {"SvrResult", "-1"}});
}

// The broker is started in SetUp, before the test body, so a test that needs other broker options
// has to derive from BrokerRig directly and call StartWith itself.
class TradePlaceOrder : public e2e::BrokerRig {
protected:
    void SetUp() override { StartWith(e2e::QuickBroker()); }

    // The price of the newest placement that reached the host.
    long long HostPrice(const std::string& operation) {
        // The price is taken from the end of the recorded numbers because the two markets record a
        // different count: HK gives "1 0 0 350130 100", US gives "0 0 120355 1", and in both the
        // last two are price and quantity. With no placement recorded the result is 0, which no
        // case expects. With fewer than two numbers the index wraps around and at() throws instead
        // of reading out of range.
        const auto calls = HostCalls(operation);
        if (calls.empty()) return 0;
        const auto& numbers = calls.back().numbers;
        return numbers.at(numbers.size() - 2);
    }
};

// One mode is tried on both markets in the same case. The Price members are what the client sends,
// the Sent members what the host must receive. Prices are in thousandths, so 350130 is 350.13 and
// a step of 0.2 is 200.
struct PriceCase {
    std::string name;
    std::string priceMode;  // empty: no PriceMode member
    long long hkPrice;
    long long hkSent;
    long long usPrice;
    long long usSent;
};

class TradePriceStep : public TradePlaceOrder, public testing::WithParamInterface<PriceCase> {};

// 00700 trades in steps of 0.2 at 350; QLTX in steps of 0.01. The answer is not what is looked at here.
TEST_P(TradePriceStep, ThePriceReachesTheHostOnTheStepThatPriceModeAsks) {
    const PriceCase& c = GetParam();
    auto client = Connect();
    // The US order below is for real trading and would be refused on a locked connection. The HK
    // order uses environment 1, which needs no unlock.
    UnlockWithPassword(*client);
    Fields hk = PlaceFields(1, 5, "00700", c.hkPrice, 100);
    Fields us = PlaceFields(0, 6, "QLTX", c.usPrice, 1);
    // An empty mode leaves the member out of the request altogether, which is a different request
    // from one with PriceMode "0", though both must keep the price.
    if (!c.priceMode.empty()) {
        hk["PriceMode"] = c.priceMode;
        us["PriceMode"] = c.priceMode;
    }
    client->Send(TradeRequest(6003, hk));
    // Reading the reply is what orders the test: the placement has been made and recorded by then,
    // so HostPrice sees it. The reply may well be an error, since the modes that keep 350130 send
    // a price off the step.
    ASSERT_TRUE(client->ReadMessage());
    EXPECT_EQ(HostPrice("IHostTrade_HK::PlaceOrder"), c.hkSent);
    client->Send(TradeRequest(7003, us));
    ASSERT_TRUE(client->ReadMessage());
    EXPECT_EQ(HostPrice("IHostTrade_US::PlaceOrder"), c.usSent);
}

// Worked through for HK: 350130 lies between 1750 and 1751 steps of 200, so mode 1 gives 350200
// and mode 2 gives 350000. For US the step is 10, so 120355 becomes 120360 or 120350. A price
// already on the step, such as 350400 (1752 steps), must not move a whole step further in either
// direction.
INSTANTIATE_TEST_SUITE_P(Modes, TradePriceStep,
                         testing::Values(PriceCase{"UpOntoTheStep", "1", 350130, 350200, 120355, 120360},
                                         PriceCase{"DownOntoTheStep", "2", 350130, 350000, 120355, 120350},
                                         PriceCase{"ModeZeroKeepsIt", "0", 350130, 350130, 120355, 120355},
                                         PriceCase{"ModeThreeKeepsIt", "3", 350130, 350130, 120355, 120355},
                                         PriceCase{"NoModeKeepsIt", "", 350130, 350130, 120355, 120355},
                                         PriceCase{"OnTheStepUp", "1", 350400, 350400, 120360, 120360},
                                         PriceCase{"OnTheStepDown", "2", 350400, 350400, 120360, 120360},
                                         PriceCase{"NegativeIsLeftForTheHost", "1", -15, -15, -15, -15}),
                         [](const auto& info) { return info.param.name; });

// The host calls of one placement, in the order made: the stock lookup (the cache asks the host on its
// first lookup of a code), the price step when PriceMode moves the price, the placement. "$id" stands for
// the stock id the host has for the code.
struct PlacementAsked {
    // 6003 places in HK and 7003 in the US. The test also derives from it the market in which it
    // looks up the stock id.
    int protocol;
    int env;
    std::string code;
    long long price;
    std::string priceMode;  // empty: no PriceMode member
    long long qty;
    // Whether the client unlocks first. The cases that expect a real or US order to get past the
    // lock set it; the locked case leaves it false to show that the refusal comes before the stock
    // lookup.
    bool unlock;
};

struct PlaceCallsCase {
    std::string name;
    PlacementAsked asked;
    // Compared as a whole string, so a missing call, an additional one or a changed order fails
    // the case.
    std::string calls;       // the calls in order, "; " between two
    // Matched as a prefix, so the case does not have to spell out the body that follows, with its
    // cookie and order ids.
    std::string replyStart;  // the reply's ErrCode and ErrDesc
};

// GoogleTest picks this overload up by argument-dependent lookup and prints the case's name in a
// failure, not the bytes of the struct.
void PrintTo(const PlaceCallsCase& c, std::ostream* out) {
    *out << c.name;
}

class TradePlaceCalls : public TradePlaceOrder, public testing::WithParamInterface<PlaceCallsCase> {
protected:
    // Host calls outside this list are skipped. GetSvrOrderID is one of them: for a US order the
    // number of times it is asked depends on how long the id takes, so it could not stand in a
    // fixed sequence.
    static constexpr const char* kWatched[] = {
        "IHostQuoteData::GetStockIDByCode", "IHostQuoteData::GetStockInfo", "IHostQuoteData::GetPriceSpread",
        "IHostTrade_HK::PlaceOrder", "IHostTrade_US::PlaceOrder"};

    // The watched calls from the from-th recorded call on, each "operation numbers... text", "; " between.
    std::string WatchedCallsFrom(std::size_t from) {
        // Works on its own copy of the record, so calls recorded while the text is built do not
        // disturb the loop.
        const std::vector<hostsim::RecordedCall> calls = Plugin().Host().Recorder().Calls();
        std::string texts;
        for (std::size_t i = from; i < calls.size(); ++i) {
            const hostsim::RecordedCall& call = calls[i];
            if (std::find(std::begin(kWatched), std::end(kWatched), call.operation) == std::end(kWatched))
                continue;
            if (!texts.empty()) texts += "; ";
            // Both markets name the operation PlaceOrder, and the interface name is cut off on the
            // next line. The prefix keeps them apart: IHostTrade_US::PlaceOrder becomes
            // "USPlaceOrder", the HK one stays "PlaceOrder".
            if (call.operation.find("Trade_US") != std::string::npos) texts += "US";
            texts += call.operation.substr(call.operation.find("::") + 2);
            for (const long long number : call.numbers) {
                texts += ' ';
                texts += std::to_string(number);
            }
            // The separating space is added together with the text, so a call without text, such
            // as GetPriceSpread, ends at its last number.
            if (!call.text.empty()) texts += " " + e2e::Utf8(call.text);
        }
        return texts;
    }
};

TEST_P(TradePlaceCalls, EveryPlacementPastItsChecksLooksItsStockUpBeforeThePriceStepAndThePlacement) {
    const PlacementAsked& asked = GetParam().asked;
    auto client = Connect();
    if (asked.unlock) UnlockWithPassword(*client);
    Fields fields = PlaceFields(asked.env, 5, asked.code, asked.price, asked.qty);
    if (!asked.priceMode.empty()) fields["PriceMode"] = asked.priceMode;
    // Taken after connecting and unlocking, so that whatever the host was asked for those stays
    // out of the compared sequence.
    const std::size_t from = Plugin().Host().Recorder().Calls().size();
    const auto reply = Ask(*client, TradeRequest(asked.protocol, fields));
    ASSERT_TRUE(reply);
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a test for a prefix.
    EXPECT_EQ(reply->rfind(GetParam().replyStart, 0), 0u) << *reply;
    // Market 1 is HK and 2 is US. Widening the code character by character is enough because the
    // codes used here are plain ASCII. A code the simulated host does not have gives a null
    // pointer, handled below as id 0.
    const hostsim::SimStock* stock = Plugin().Host().Universe().FindByCode(
        asked.protocol == 6003 ? 1 : 2, std::wstring(asked.code.begin(), asked.code.end()));
    std::string expected = GetParam().calls;
    // A sequence may hold the mark more than once, as when a price step follows the lookup. The
    // loop ends because the id put in its place is made of digits and cannot bring in a new mark.
    for (std::size_t at = expected.find("$id"); at != std::string::npos; at = expected.find("$id"))
        expected.replace(at, 3, stock == nullptr ? "0" : std::to_string(stock->id));
    EXPECT_EQ(WatchedCallsFrom(from), expected);
}

// These texts stop after ErrDesc on purpose, without the closing brace, since they are compared
// with the start of the reply.
const std::string kPlaced = R"({"ErrCode":"0","ErrDesc":"")";
const std::string kCodeNotFound = R"({"ErrCode":"402","ErrDesc":"请求代码没找到")";
// The broker's answer to a price off the step: the price reached it as the client sent it.
const std::string kOffStep = R"({"ErrCode":"1205","ErrDesc":"价格不符合价位规则")";
// Ends with the separator so that the next call can be appended directly. The cases wrap that next
// part in std::string because two C strings cannot be joined with +.
constexpr const char* kHKLookup = "GetStockIDByCode 1 00700; GetStockInfo $id; ";
constexpr const char* kUSLookup = "GetStockIDByCode 2 QLTX; GetStockInfo $id; ";

// In the HK placement the first number is the environment, which the US call does not have. An
// unknown code gets no GetStockInfo, and its price step is asked with id 0 and leaves the price as
// sent: 350130 stays 350130 under mode 2. Checks on quantity and lock come before the lookup, so
// those two cases expect an empty sequence, while simulated trading in the US is refused only
// after the price step.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TradePlaceCalls,
    testing::Values(
        PlaceCallsCase{"HKWithoutPriceMode",
                       {6003, 1, "00700", 350130, "", 100, false},
                       kHKLookup + std::string("PlaceOrder 1 0 0 350130 100 00700"),
                       kOffStep},
        PlaceCallsCase{"HKModeZero",
                       {6003, 1, "00700", 350130, "0", 100, false},
                       kHKLookup + std::string("PlaceOrder 1 0 0 350130 100 00700"),
                       kOffStep},
        PlaceCallsCase{"HKModeThreeInRealTrading",
                       {6003, 0, "00700", 350130, "3", 100, true},
                       kHKLookup + std::string("PlaceOrder 0 0 0 350130 100 00700"),
                       kOffStep},
        PlaceCallsCase{
            "HKModeUp",
            {6003, 1, "00700", 350130, "1", 100, false},
            kHKLookup + std::string("GetPriceSpread $id 350130 1; PlaceOrder 1 0 0 350200 100 00700"),
            kPlaced},
        PlaceCallsCase{"HKNegativePriceIsNotMoved",
                       {6003, 1, "00700", -15, "1", 100, false},
                       kHKLookup + std::string("PlaceOrder 1 0 0 -15 100 00700"),
                       kOffStep},
        // A code the host does not know has the id 0 all the same, and the host judges the placement.
        PlaceCallsCase{"HKUnknownCode",
                       {6003, 1, "99999", 350130, "", 100, false},
                       "GetStockIDByCode 1 99999; PlaceOrder 1 0 0 350130 100 99999",
                       kCodeNotFound},
        PlaceCallsCase{
            "HKUnknownCodeModeDown",
            {6003, 1, "99999", 350130, "2", 100, false},
            "GetStockIDByCode 1 99999; GetPriceSpread 0 350130 1; PlaceOrder 1 0 0 350130 100 99999",
            kCodeNotFound},
        PlaceCallsCase{"USWithoutPriceMode",
                       {7003, 0, "QLTX", 120355, "", 1, true},
                       kUSLookup + std::string("USPlaceOrder 0 0 120355 1 QLTX"),
                       kOffStep},
        PlaceCallsCase{"USModeDown",
                       {7003, 0, "QLTX", 120355, "2", 1, true},
                       kUSLookup + std::string("GetPriceSpread $id 120355 1; USPlaceOrder 0 0 120350 1 QLTX"),
                       kPlaced},
        // Not known under market 2: asked again under 7.
        PlaceCallsCase{"USUnknownCode",
                       {7003, 0, "NOPE", 120355, "", 1, true},
                       "GetStockIDByCode 2 NOPE; GetStockIDByCode 7 NOPE; USPlaceOrder 0 0 120355 1 NOPE",
                       kCodeNotFound},
        PlaceCallsCase{"USUnknownCodeModeUp",
                       {7003, 0, "NOPE", 120355, "1", 1, true},
                       "GetStockIDByCode 2 NOPE; GetStockIDByCode 7 NOPE; GetPriceSpread 0 120355 1; "
                       "USPlaceOrder 0 0 120355 1 NOPE",
                       kCodeNotFound},
        // Refused after the lookup and the price step, without a placement.
        PlaceCallsCase{"USSimulatedTrading",
                       {7003, 1, "QLTX", 120355, "1", 1, true},
                       kUSLookup + std::string("GetPriceSpread $id 120355 1"),
                       R"({"ErrCode":"400","ErrDesc":"发送失败")"},
        PlaceCallsCase{"QtyZeroAsksNothing",
                       {6003, 1, "00700", 350130, "1", 0, false},
                       "",
                       R"({"ErrCode":"404","ErrDesc":"参数错误！")"},
        PlaceCallsCase{"LockedAsksNothing",
                       {7003, 0, "QLTX", 120355, "1", 1, false},
                       "",
                       R"({"ErrCode":"400","ErrDesc":"请重新解锁！")"}),
    [](const auto& info) { return info.param.name; });

// One connection stays locked throughout, so the accepted order at the end shows that the
// environment, not some earlier unlock, makes the difference.
TEST_F(TradePlaceOrder, SimulatedTradingNeedsNoUnlockButRealTradingDoes) {
    auto client = Connect();
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 9, "00700", 350000, 100))),
              TradeReply(6003, 400, "请重新解锁！", FailedPlaceBody(0, 9)));
    // Environment 2 is neither of the two used elsewhere and is held to the same unlock as real
    // trading; it must not slip through as simulated.
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(2, 9, "00700", 350000, 100))),
              TradeReply(6003, 400, "请重新解锁！", FailedPlaceBody(2, 9)));
    // In the US the lock is checked before the environment: locked, environment 1 is told to
    // unlock, whereas on an unlocked connection the same request gets the send failure.
    for (int env : {0, 1})
        EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(env, 9, "QLTX", 120350, 1))),
                  TradeReply(7003, 400, "请重新解锁！", FailedPlaceBody(env, 9)));
    // The refusals above must come from the plug-in itself, so no placement may have reached the
    // host in either market so far.
    EXPECT_TRUE(HostCalls("IHostTrade_HK::PlaceOrder").empty());
    EXPECT_TRUE(HostCalls("IHostTrade_US::PlaceOrder").empty());
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 9, "00700", 350000, 100)));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find(R"("ErrCode":"0")"), std::string::npos) << *reply;
    EXPECT_EQ(HostCalls("IHostTrade_HK::PlaceOrder").size(), 1u);
}

TEST_F(TradePlaceOrder, RefusalsComeWithoutAnInstructionOrWithTheHostsCode) {
    auto client = Connect();
    // Without the unlock the real and US requests below would be refused for the lock, and the
    // other refusals would go unseen.
    UnlockWithPassword(*client);
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 0))),
              TradeReply(6003, 404, "参数错误！", FailedPlaceBody(1, 5)));
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 5, "00700", 350000, -100))),
              TradeReply(6003, 404, "参数错误！", FailedPlaceBody(0, 5)));
    EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(1, 6, "QLTX", 120350, 1))),
              TradeReply(7003, 400, "发送失败", FailedPlaceBody(1, 6)));
    // Checked at this point because the three refusals above stop before the host, while the two
    // unknown codes below are passed on to it and refused with its own code 402.
    EXPECT_TRUE(HostCalls("IHostTrade_HK::PlaceOrder").empty());
    EXPECT_TRUE(HostCalls("IHostTrade_US::PlaceOrder").empty());
    EXPECT_EQ(Ask(*client, TradeRequest(6003, PlaceFields(0, 7, "99999", 350000, 100))),
              TradeReply(6003, 402, "请求代码没找到", FailedPlaceBody(0, 7)));
    EXPECT_EQ(Ask(*client, TradeRequest(7003, PlaceFields(0, 8, "NOPE", 120350, 1))),
              TradeReply(7003, 402, "请求代码没找到", FailedPlaceBody(0, 8)));
}

// The server id comes 300 ms after the placement (QuickBroker): the HK reply has none and does not wait for
// it.
TEST_F(TradePlaceOrder, AnHKOrderIsAnsweredAtOnceWithoutItsServerIdWhenTheHostHasNoneYet) {
    auto client = Connect();
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    // The local id is given out by the broker, so the expected reply can be built only after the
    // order exists there.
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(reply,
              TradeReply(
                  6003, 0, "",
                  With(e2e::kPlaceOrderBody,
                       {{"Cookie", "5"}, {"EnvType", "1"}, {"LocalID", std::to_string(orders[0].localId)}})));
    // One question is asked even though it brings no id. A larger count would mean that the HK
    // path had begun to wait as the US path does.
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetSvrOrderID").size(), 1u);
}

// Each answered request leaves room for the next ones: what they carry is their own.
TEST_F(TradePlaceOrder, PlacementsOneAfterAnotherAreEachAnsweredAsTheirOwn) {
    auto client = Connect();
    for (int cookie = 5; cookie < 8; ++cookie) {
        SCOPED_TRACE(cookie);
        const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, cookie, "00700", 350000, 100)));
        const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
        // Cookies run from 5 to 7, so after the first reply one order is expected, after the
        // second two, after the third three. The newest order is the last in the list, and its
        // LocalID must be the one in this reply.
        ASSERT_EQ(orders.size(), static_cast<std::size_t>(cookie - 4));
        EXPECT_EQ(reply, TradeReply(6003, 0, "",
                                    With(e2e::kPlaceOrderBody,
                                         {{"Cookie", std::to_string(cookie)},
                                          {"EnvType", "1"},
                                          {"LocalID", std::to_string(orders.back().localId)}})));
    }
}

TEST_F(TradePlaceOrder, AUSOrderIsAnsweredOnceItsServerIdIsKnown) {
    auto client = Connect();
    UnlockWithPassword(*client);
    // Both requests go out before either reply is read, so the two orders can be waiting for their
    // server ids together. Stock, price, quantity and cookie all differ, so a reply built from the
    // other order's data would not match.
    client->Send(TradeRequest(7003, PlaceFields(0, 5, "QLTX", 120350, 2)));
    client->Send(TradeRequest(7003, PlaceFields(0, 6, "MPLE", 45500, 3)));
    const auto first = client->ReadMessage();
    const auto second = client->ReadMessage();
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kUSRealAccount);
    ASSERT_EQ(orders.size(), 2u);
    // Guards the comparison below: if the broker had no id yet, a reply with an empty id could
    // match it and the test would prove nothing about the wait.
    EXPECT_NE(orders[0].orderId, 0);
    EXPECT_EQ(first, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[0], 5, 0, false)));
    EXPECT_EQ(second, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[1], 6, 0, false)));
    // Nothing may follow the two replies, such as a second answer to one of the requests.
    EXPECT_EQ(e2e::ReadUntilProbe(*client), "");
}

// The delays are counted from the placement, in milliseconds, and set separately for the two
// markets. Both cases expect the HK id to be known by the time of the HK answer.
struct ServerIdDelayCase {
    std::string name;
    long long hkServerIdMs;
    long long usServerIdMs;
    bool usWaits;  // the US order has no server id at its answer: the plug-in converts it later
};

// Derives from BrokerRig directly because the broker's delays differ from case to case and have to
// be set before it is started.
class TradePlaceServerIdDelays : public e2e::BrokerRig,
                                 public testing::WithParamInterface<ServerIdDelayCase> {};

// HK asks the host once, at the answer; US asks until the host knows the id. The reply then carries the
// order as the broker holds it.
TEST_P(TradePlaceServerIdDelays, AnHKReplyCarriesItsOrderAndAUSReplyTheOrderOfItsConvertedId) {
    const ServerIdDelayCase& c = GetParam();
    hostsim::BrokerOptions options;
    options.answerMs = 5;
    // Without fills the order does not change between the reply and the later look at the broker's
    // copy, which the reply is compared with.
    options.fill = hostsim::FillMode::None;
    options.hkServerIdMs = c.hkServerIdMs;
    options.usServerIdMs = c.usServerIdMs;
    StartWith(options);
    auto client = Connect();
    UnlockWithPassword(*client);
    // HK orders go to a separate account for real and for simulated trading, so each account holds
    // exactly one order here. The cookie is 5 plus the environment, which tells the two replies
    // apart.
    for (const hostsim::AccountKey account : {hostsim::kHKRealAccount, hostsim::kHKSimulatedAccount}) {
        SCOPED_TRACE(account.env);
        const int cookie = 5 + account.env;
        const auto reply =
            Ask(*client, TradeRequest(6003, PlaceFields(account.env, cookie, "00700", 350000, 100)));
        const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(account);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_NE(orders[0].orderId, 0);
        EXPECT_EQ(reply, TradeReply(6003, 0, "", e2e::PlacedOrderBody(orders[0], cookie, account.env, true)));
    }
    // Two HK placements with one question each make 2, whatever the delay.
    EXPECT_EQ(HostCalls("IHostTrade_HK::GetSvrOrderID").size(), 2u);

    const auto reply = Ask(*client, TradeRequest(7003, PlaceFields(0, 7, "QLTX", 120350, 1)));
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kUSRealAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_NE(orders[0].orderId, 0);
    EXPECT_EQ(reply, TradeReply(7003, 0, "", e2e::PlacedOrderBody(orders[0], 7, 0, false)));
    // How often the US path asks depends on timing, so no exact count is expected: more than one
    // question when the id comes late, at most one when it is there at once.
    EXPECT_EQ(HostCalls("IHostTrade_US::GetSvrOrderID").size() > 1, c.usWaits);
    EXPECT_EQ(e2e::ReadUntilProbe(*client), "");
}

// The broker's defaults, and both delays 0 as vorn-host's --svr-id-ms 0 sets them.
INSTANTIATE_TEST_SUITE_P(Delays, TradePlaceServerIdDelays,
                         testing::Values(ServerIdDelayCase{"TheBrokersDefaults",
                                                           hostsim::BrokerOptions{}.hkServerIdMs,
                                                           hostsim::BrokerOptions{}.usServerIdMs, true},
                                         ServerIdDelayCase{"NoDelayInEitherMarket", 0, 0, false}),
                         [](const auto& info) { return info.param.name; });

// Starts the broker in the test body, since rejection is an option that must be set before the
// start.
class TradePlaceKnownOrder : public e2e::BrokerRig {};

// The broker's answer carries its error; its server id is not known at the answer yet.
TEST_F(TradePlaceKnownOrder, ARejectedOrderIsAnsweredWithTheHostsCodeAndText) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.rejectOrders = true;
    StartWith(options);
    auto client = Connect();
    const auto reply = Ask(*client, TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    // The broker keeps an order it rejects. This is why the failed reply still has a LocalID,
    // unlike the refusals for quantity, lock or environment, where no order was made.
    const std::vector<hostsim::BrokerOrder> orders = Broker().Orders(hostsim::kHKSimulatedAccount);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(reply,
              TradeReply(6003, 1210, "订单被拒绝",
                         With(FailedPlaceBody(1, 5), {{"LocalID", std::to_string(orders[0].localId)}})));
}

// Separate from TradePlaceOrder for the same reason: the answer mode has to be in the options the
// broker is started with.
class TradePlaceRefusingHost : public e2e::BrokerRig {};

TEST_F(TradePlaceRefusingHost, ARefusalWithoutCodeIsSendFailed) {
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.answers = hostsim::AnswerMode::Refuse;
    StartWith(options);
    auto client = Connect();
    // Simulated trading is used because this host refuses the unlock as well, as the second half
    // shows, so a real order would be stopped by the lock before it reached the refusal meant
    // here.
    client->Send(TradeRequest(6003, PlaceFields(1, 5, "00700", 350000, 100)));
    EXPECT_EQ(client->ReadMessage(), TradeReply(6003, 400, "发送失败", FailedPlaceBody(1, 5)));
    // The unlock request must turn a refusal without a code into the same 400 and text, with a
    // body that holds just the cookie and the failed result.
    client->Send(TradeRequest(6006, {{"Cookie", "6"}, {"Password", e2e::kTradePassword}}));
    EXPECT_EQ(client->ReadMessage(),
              TradeReply(6006, 400, "发送失败", Fields{{"Cookie", "6"}, {"SvrResult", "-1"}}));
}

}  // namespace
