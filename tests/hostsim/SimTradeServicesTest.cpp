/*
 * Tests the HK and US trade services of the simulated host together with the broker behind them. A
 * request either fails at the call, mostly with a refusal code, or returns true with a cookie, and
 * its answer comes later through the trade callbacks. TradeCallbacks turns each callback into an
 * entry of one list, CallbackPlugin hands that object to the host, and TradeHost joins them on a
 * manual clock. Tests therefore place or query, let the clock advance, and then check the list,
 * the order books and the recorded calls.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "hostsim/broker/BrokerCodes.h"
#include "hostsim/services/SimHost.h"

namespace {

using namespace hostsim;

// A callback as the plug-in got it: which one, the env (HK), cookie, result, id, err and the record.
struct Callback {
    // A tag made of the market and the event, such as hk-place or us-deal; unlock answers carry no
    // market.
    std::string what;
    // Stays at -1 for callbacks that have no env, so a US entry cannot be mistaken for env 0.
    int env = -1;
    int cookie = 0;
    int result = 0;
    long long id = 0;
    // Wide enough for both markets, since some callbacks pass the error as an int and others as an
    // INT64.
    long long err = 0;
    HostOrderRecord order{};
    HostDealRecord deal{};
    int count = 0;
};

// Implements both markets' interfaces in one object, so that a single list shows the order across
// markets. Methods of the same name are told apart by their parameters, with the HK ones taking
// env first.
class TradeCallbacks : public ITradeCallBack_HK, public ITradeCallBack_US {
public:
    std::vector<Callback> heard;

    // This one body serves both interfaces, so an unlock answered by both markets shows up as two
    // equal tags.
    void OnUnlockTrade(int cookie, int result, INT64 err) override {
        Add("unlock", -1, cookie, result, 0, err);
    }
    void OnPlaceOrder(int env, int cookie, int svrResult, INT64 localId, int err) override {
        Add("hk-place", env, cookie, svrResult, localId, err);
    }
    void OnOrderUpdate(int env, const HostOrderRecord* order) override {
        // The record is copied, so a test can look at it long after the callback has returned.
        Add("hk-order", env).order = *order;
    }
    void OnSetOrderStatus(int env, int cookie, int svrResult, INT64 orderId, int err) override {
        Add("hk-status", env, cookie, svrResult, orderId, err);
    }
    void OnChangeOrder(int env, int cookie, int svrResult, INT64 orderId, int err) override {
        Add("hk-change", env, cookie, svrResult, orderId, err);
    }
    void OnReserved5(int, int, int, int, int) override { Add("reserved", -1); }
    void OnQueryOrderList(int env, int cookie, int count, const HostOrderRecord* items) override {
        Callback& one = Add("hk-orders", env, cookie);
        one.count = count;
        // Keeps only the last record of the list, and does not touch items when the list is empty.
        if (count > 0) one.order = items[count - 1];
    }
    void OnQueryDealList(int env, int cookie, int count, const HostDealRecord*) override {
        Add("hk-deals", env, cookie).count = count;
    }
    void OnQueryAccInfo(int env, int cookie, const HostAccInfoRecord*, int err) override {
        Add("hk-account", env, cookie, 0, 0, err);
    }
    void OnQueryPositionList(int env, int cookie, int count, const HostPositionRecord*) override {
        Add("hk-positions", env, cookie).count = count;
    }
    void OnDealUpdate(int env, const HostDealRecord* deal) override { Add("hk-deal", env).deal = *deal; }
    void OnQueryHisOrderList(int env, int cookie, int count, const HostOrderRecord* items) override {
        Callback& one = Add("hk-his-orders", env, cookie);
        one.count = count;
        if (count > 0) one.order = items[count - 1];
    }
    void OnQueryHisDealList(int env, int cookie, int count, const HostDealRecord*) override {
        Add("hk-his-deals", env, cookie).count = count;
    }

    void OnPlaceOrder(int cookie, int svrResult, INT64 localId, INT64 err) override {
        Add("us-place", -1, cookie, svrResult, localId, err);
    }
    void OnOrderUpdate(const HostOrderRecord* order) override { Add("us-order", -1).order = *order; }
    void OnSetOrderStatus(int cookie, int svrResult, INT64 orderId, INT64 err) override {
        Add("us-status", -1, cookie, svrResult, orderId, err);
    }
    void OnChangeOrder(int cookie, int svrResult, INT64 orderId, INT64 err) override {
        Add("us-change", -1, cookie, svrResult, orderId, err);
    }
    void OnQueryOrderList(int cookie, int count, const HostOrderRecord*) override {
        Add("us-orders", -1, cookie).count = count;
    }
    void OnQueryDealList(int cookie, int count, const HostDealRecord*) override {
        Add("us-deals", -1, cookie).count = count;
    }
    void OnQueryAccInfo(int cookie, const HostAccInfoRecord*, int err) override {
        Add("us-account", -1, cookie, 0, 0, err);
    }
    void OnQueryPositionList(int cookie, int count, const HostPositionRecord*) override {
        Add("us-positions", -1, cookie).count = count;
    }
    void OnDealUpdate(const HostDealRecord* deal) override { Add("us-deal", -1).deal = *deal; }
    void OnQueryHisOrderList(int cookie, int count, const HostOrderRecord*) override {
        Add("us-his-orders", -1, cookie).count = count;
    }
    void OnQueryHisDealList(int cookie, int count, const HostDealRecord*) override {
        Add("us-his-deals", -1, cookie).count = count;
    }

    // Reduces the list to its tags in order of arrival, so a whole sequence can be compared in one
    // assertion.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Callback& one : heard) {
            kinds.push_back(one.what);
        }
        return kinds;
    }

private:
    // Appends an entry and returns it so that the caller can add a record or a count. The
    // reference holds only until the next Add, because the vector may move its elements when it
    // grows.
    Callback& Add(const char* what, int env, int cookie = 0, int result = 0, long long id = 0,
                  long long err = 0) {
        Callback& one = heard.emplace_back();
        one.what = what;
        one.env = env;
        one.cookie = cookie;
        one.result = result;
        one.id = id;
        one.err = err;
        return one;
    }
};

// Just enough of a plug-in to hand its trade callbacks to the host.
class CallbackPlugin : public IVkPluginMoudle {
public:
    explicit CallbackPlugin(TradeCallbacks& callbacks) : m_callbacks(callbacks) {}
    void Init(IHostCore*) override {}
    int UnInit() override { return 0; }
    const wchar_t* GetName() override { return L"callbacks"; }
    GUID GetGUID() override { return GUID{}; }
    int ShowDialog(void*) override { return 0; }
    // Writes nothing, so the caller's pointer keeps its value; this plug-in offers no quote
    // callbacks.
    void GetQuoteInfoCallback(void**) override {}
    void GetQuoteKLCallback(void**) override {}
    // The cast picks the right base before the pointer turns into void*. The two interfaces are
    // separate subobjects of TradeCallbacks, and the receiver can only cast back to the one it
    // expects.
    void GetTradeCallBack_HK(void** out) override { *out = static_cast<ITradeCallBack_HK*>(&m_callbacks); }
    void GetTradeCallBack_US(void** out) override { *out = static_cast<ITradeCallBack_US*>(&m_callbacks); }

private:
    TradeCallbacks& m_callbacks;
};

// A host on a hand-stepped clock; its market stands still unless the options say otherwise.
struct TradeHost {
    // Members are built in declaration order: callbacks, host, plugin. The plug-in can therefore
    // refer to the callbacks, and attaching waits until all three exist.
    explicit TradeHost(SimHostOptions options = Frozen())
        : host(WithManualClock(options)), plugin(callbacks) {
        host.AttachPlugin(plugin);
    }
    static SimHostOptions Frozen() {
        SimHostOptions options;
        // With a tick period of 0 prices stay put, so an ask read at the start still holds when
        // the order reaches the market.
        options.tickMs = 0;
        return options;
    }
    // The market's best ask.
    INT64 Ask(int market, const wchar_t* code) {
        // The code must be listed in the universe, since the result of each lookup is
        // dereferenced.
        return host.Market().GearsOf(host.Universe().FindByCode(market, code)->id)->at(0).sellPrice;
    }
    // Runs before any member is destroyed, so the host lets go of the plug-in while both still
    // exist.
    ~TradeHost() { host.DetachPlugin(); }

    static SimHostOptions WithManualClock(SimHostOptions options) {
        // Applied to whatever options a test passes in, because Settle needs the manual clock.
        options.manualClock = true;
        return options;
    }
    // One second is longer than the answer and numbering delays these tests use, so a request and
    // the updates that follow it are complete afterwards.
    void Settle() { host.ManualClock()->Advance(1000); }

    TradeCallbacks callbacks;
    SimHost host;
    CallbackPlugin plugin;
};

TEST(HostSimTrade, AnHKPlacementIsAnsweredNumberedAndFilledThroughTheCallbacks) {
    TradeHost t;
    const INT64 ask = t.Ask(1, L"00700");
    IHostTrade_HK& trade = t.host.TradeHK();
    int cookie = 0;
    int err = 0;
    // Env 1 is the simulated account and 0 the real one. A limit equal to the ask crosses at once,
    // so the order fills without further market movement.
    ASSERT_TRUE(trade.PlaceOrder(1, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask, 100, &err));
    EXPECT_NE(cookie, 0);
    EXPECT_TRUE(t.callbacks.heard.empty()) << "never inside the call";
    t.Settle();
    // The answer comes first, then the two order updates, the second of which shows the fill, and
    // the deal comes last.
    ASSERT_EQ(t.callbacks.Kinds(), (std::vector<std::string>{"hk-place", "hk-order", "hk-order", "hk-deal"}));
    const Callback& answer = t.callbacks.heard[0];
    EXPECT_EQ(answer.env, 1);
    EXPECT_EQ(answer.cookie, cookie);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.err, 0);
    // The answer carries the local id. The server's id has to be looked up with it, and only under
    // the env in which the order was placed.
    INT64 orderId = trade.GetSvrOrderID(1, answer.id);
    EXPECT_NE(orderId, 0);
    EXPECT_EQ(trade.GetSvrOrderID(0, answer.id), 0) << "real trading is another account";

    const HostOrderRecord& filled = t.callbacks.heard[2].order;
    EXPECT_EQ(filled.OrderID, orderId);
    EXPECT_EQ(filled.LocalID, answer.id);
    EXPECT_EQ(filled.Status, BROKER_STATUS_FILLED);
    EXPECT_STREQ(filled.StockCode, L"00700");
    EXPECT_STREQ(filled.StockName, L"腾华控股");
    EXPECT_EQ(filled.DealtQty, 100);
    // The average is a floating-point price, whereas the deal below carries the ask's own integer
    // value.
    EXPECT_DOUBLE_EQ(filled.DealtAvgPrice, 350.2);
    const HostDealRecord& deal = t.callbacks.heard[3].deal;
    EXPECT_EQ(deal.OrderID, orderId);
    EXPECT_EQ(deal.Qty, 100);
    EXPECT_EQ(deal.Price, ask);
    EXPECT_NE(deal.ContraBrokerID, 0);

    HostOrderRecord info{};
    ASSERT_TRUE(trade.GetOrderInfo(1, orderId, &info));
    EXPECT_EQ(info.Status, BROKER_STATUS_FILLED);
    int status = -1;
    ASSERT_TRUE(trade.GetOrderStatus(1, orderId, &status));
    EXPECT_EQ(status, BROKER_STATUS_FILLED);
    // The order is known under env 1 only, so the same id fails under env 0.
    EXPECT_FALSE(trade.GetOrderStatus(0, orderId, &status));
}

TEST(HostSimTrade, TheTwoCallReadsTellTheCountThenFillAtMostTheRoomGiven) {
    TradeHost t;
    const INT64 ask = t.Ask(1, L"00700");
    IHostTrade_HK& trade = t.host.TradeHK();
    int cookie = 0;
    int err = 0;
    // A deal takes at most ten lots, 1000 shares of this stock. The order for 2500 thus gets 1000
    // at its first look and 1000 at the second, leaving 500 open.
    trade.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask, 2500, &err);
    // Priced below the ask, so this order rests without a deal and only adds a second id to the
    // list.
    trade.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask - 1000, 100, &err);
    t.Settle();
    t.host.Broker().OnMarketMoved();  // the first order's second slice

    int count = -1;
    // A null buffer asks just for the count.
    ASSERT_TRUE(trade.GetOrderIDList(0, nullptr, &count));
    ASSERT_EQ(count, 2);
    std::vector<INT64> ids(3, 0);
    // On the way in count is the room in the buffer, on the way out the number written. The vector
    // has three slots, so a write beyond the one allowed would be seen.
    count = 1;
    ASSERT_TRUE(trade.GetOrderIDList(0, ids.data(), &count));
    EXPECT_EQ(count, 1);
    EXPECT_NE(ids[0], 0);
    EXPECT_EQ(ids[1], 0) << "nothing written beyond the room";

    ASSERT_TRUE(trade.GetOrderDeals(0, ids[0], nullptr, &count));
    ASSERT_EQ(count, 2);
    std::vector<HostDealRecord> deals(2);
    // The deals call takes the address of a buffer pointer, unlike the id list, but the memory is
    // still the caller's.
    HostDealRecord* buffer = deals.data();
    ASSERT_TRUE(trade.GetOrderDeals(0, ids[0], &buffer, &count));
    EXPECT_EQ(count, 2);
    // Two slices of 1000 each; the remaining 500 have not traded.
    EXPECT_EQ(deals[0].Qty + deals[1].Qty, 2000);
    EXPECT_NE(deals[0].DealID, deals[1].DealID);
    EXPECT_FALSE(trade.GetOrderDeals(0, ids[0] + 1000, nullptr, &count)) << "an order the host does not know";
    std::vector<HostDealRecord> one(2);
    buffer = one.data();
    // Claims room for one although the vector holds two, so the second element shows whether the
    // limit is kept.
    count = 1;
    ASSERT_TRUE(trade.GetOrderDeals(0, ids[0], &buffer, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0].DealID, deals[0].DealID) << "the deals in booking order";
    EXPECT_EQ(one[1].DealID, 0) << "nothing written beyond the room";

    IHostTrade_US& us = t.host.TradeUS();
    ASSERT_TRUE(us.GetOrderIDList(nullptr, &count));
    EXPECT_EQ(count, 0) << "the US account has no orders";
}

// A caller that asks again with the count 0 it was told passes a buffer without room: nothing is written and
// the count stays 0, also when orders have come in meanwhile.
TEST(HostSimTrade, AnIdBufferWithoutRoomGetsNothingWritten) {
    TradeHost t;
    IHostTrade_HK& trade = t.host.TradeHK();
    int count = -1;
    ASSERT_TRUE(trade.GetOrderIDList(0, nullptr, &count));
    ASSERT_EQ(count, 0);
    int cookie = 0;
    int err = 0;
    // The price lies below the ask, so the order stays open, but it is listed all the same.
    trade.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", t.Ask(1, L"00700") - 1000, 100,
                     &err);
    t.Settle();
    // A marker in a single INT64. count is still 0 from the first call, so the 77 must survive.
    INT64 guard = 77;
    ASSERT_TRUE(trade.GetOrderIDList(0, &guard, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(guard, 77);
    // Asking with null again reports the true count, whatever count held before.
    ASSERT_TRUE(trade.GetOrderIDList(0, nullptr, &count));
    EXPECT_EQ(count, 1) << "the order is there";
}

TEST(HostSimTrade, AListAnswerAfterALongerOneCarriesOnlyItsOwnRecords) {
    TradeHost t;
    IHostTrade_HK& hk = t.host.TradeHK();
    int cookie = 0;
    int err = 0;
    hk.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", t.Ask(1, L"00700") - 1000, 100,
                  &err);
    t.Settle();
    // The order of the three queries matters: a long list, then a list of one, then an empty one.
    // Records left over from an earlier answer would show up in a later one.
    ASSERT_TRUE(hk.QueryHisOrderList(0, &cookie, L"", L"", &err));
    t.Settle();
    ASSERT_TRUE(hk.QueryOrderList(0, &cookie, L"", L""));
    t.Settle();
    ASSERT_TRUE(hk.QueryOrderList(1, &cookie, L"", L""));
    t.Settle();
    std::vector<INT64> ids(1, 0);
    int count = 1;
    ASSERT_TRUE(hk.GetOrderIDList(0, ids.data(), &count));

    std::vector<const Callback*> lists;
    for (const Callback& one : t.callbacks.heard) {
        // Pointers into the list are fine here because no further callback is added while they are
        // in use.
        if (one.what == "hk-orders" || one.what == "hk-his-orders") lists.push_back(&one);
    }
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_GT(lists[0]->count, 1) << "the earlier days' orders";
    EXPECT_EQ(lists[1]->count, 1);
    // Compared with the id the service itself reports, which identifies today's order.
    EXPECT_EQ(lists[1]->order.OrderID, ids[0]) << "today's order, not one of the longer list before it";
    EXPECT_EQ(lists[2]->count, 0) << "the simulated account has no orders";
}

TEST(HostSimTrade, RefusalsCarryTheirRequestResultCodeAndAnswersTheBrokersErrorAndText) {
    TradeHost t;
    const INT64 ask = t.Ask(1, L"00700");
    IHostTrade_HK& trade = t.host.TradeHK();
    int cookie = 0;
    int err = 0;
    EXPECT_FALSE(trade.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"NOPE", ask, 100, &err));
    EXPECT_EQ(err, BROKER_REFUSED_UNKNOWN_CODE);
    EXPECT_EQ(cookie, 0);
    // Cleared before the next refusal so that the code checked must have been written by that
    // call.
    err = 0;
    // Env can be 0 or 1; 2 is refused at the call as a bad parameter.
    EXPECT_FALSE(trade.PlaceOrder(2, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask, 100, &err));
    EXPECT_EQ(err, BROKER_REFUSED_BAD_PARAM);
    err = 0;
    // No order has been accepted yet, so there is no order 12345 to change.
    EXPECT_FALSE(trade.ChangeOrder(0, &cookie, 12345, ask, 100, &err));
    EXPECT_EQ(err, BROKER_REFUSED_BAD_PARAM);

    ASSERT_TRUE(
        trade.PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask + 100, 100, &err));
    t.Settle();
    ASSERT_FALSE(t.callbacks.heard.empty());
    // The call itself returned true. A price off the step is found only by the broker, so it
    // arrives as result -1 with the error code in the answer.
    EXPECT_EQ(t.callbacks.heard[0].result, -1);
    EXPECT_EQ(t.callbacks.heard[0].err, BROKER_ERR_PRICE_OFF_STEP);

    wchar_t text[HOST_ERR_DESC_UNITS];
    // Known contents show whether GetErrDesc wrote anything: a known code replaces them and an
    // unknown one leaves them alone.
    std::wcscpy(text, L"preset");
    trade.GetErrDesc(BROKER_ERR_PRICE_OFF_STEP, text);
    EXPECT_STREQ(text, L"价格不符合价位规则");
    std::wcscpy(text, L"preset");
    t.host.TradeUS().GetErrDesc(99999, text);
    EXPECT_STREQ(text, L"preset") << "an unknown code leaves the buffer";
}

TEST(HostSimTrade, AnUnlockIsAnsweredToBothMarketsAndRecordedWithoutItsText) {
    TradeHost t;
    int cookie = 0;
    ASSERT_TRUE(t.host.TradeHK().UnlockTrade(&cookie, L"", L"e10adc3949ba59abbe56e057f20f883e"));
    ASSERT_TRUE(t.host.TradeHK().UnlockTrade(&cookie, L"wrong", L""));
    t.Settle();
    // Each request is answered once per market, so two requests give four entries: 0 and 1 belong
    // to the first, 2 and 3 to the second.
    ASSERT_EQ(t.callbacks.Kinds(), (std::vector<std::string>{"unlock", "unlock", "unlock", "unlock"}));
    EXPECT_EQ(t.callbacks.heard[0].result, 0);
    EXPECT_EQ(t.callbacks.heard[1].result, 0) << "the US server hears the same answer";
    EXPECT_EQ(t.callbacks.heard[2].result, -1);
    EXPECT_EQ(t.callbacks.heard[3].err, BROKER_ERR_WRONG_PASSWORD);

    std::vector<RecordedCall> calls = t.host.Recorder().CallsOf("IHostTrade_HK::UnlockTrade");
    ASSERT_EQ(calls.size(), 2u);
    // The recorder stores 1 or 0 for whether the unlock matched, in place of the text that was
    // passed.
    EXPECT_EQ(calls[0].numbers, std::vector<long long>{1}) << "matched";
    EXPECT_EQ(calls[1].numbers, std::vector<long long>{0});
    // Goes through every recorded call and not just the unlocks, so the text would also be noticed
    // under another operation.
    for (const RecordedCall& call : t.host.Recorder().Calls()) {
        EXPECT_TRUE(call.text.empty() || call.text == L"00700") << call.operation;
    }
}

TEST(HostSimTrade, TheUSServiceTradesTheUSAccountWithoutEnvAndRecordsNone) {
    TradeHost t;
    IHostTrade_US& trade = t.host.TradeUS();
    int cookie = 0;
    int err = 0;
    const INT64 ask = t.Ask(2, L"QLTX");
    ASSERT_TRUE(trade.PlaceOrder(&cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"QLTX", ask, 10, &err));
    t.Settle();
    ASSERT_EQ(t.callbacks.Kinds(), (std::vector<std::string>{"us-place", "us-order", "us-order", "us-deal"}));
    // The US lookup takes no env, because this service has a single account.
    INT64 orderId = trade.GetSvrOrderID(t.callbacks.heard[0].id);
    EXPECT_NE(orderId, 0);
    // Cancelling is a valid request, so it is accepted here and fails only in the answer, since
    // the order is already filled. Disabling is refused at the call and causes no callback.
    ASSERT_TRUE(trade.SetOrderStatus(&cookie, orderId, BROKER_OP_CANCEL));
    EXPECT_FALSE(trade.SetOrderStatus(&cookie, orderId, BROKER_OP_DISABLE));
    t.Settle();
    EXPECT_EQ(t.callbacks.heard.back().what, "us-status");
    EXPECT_EQ(t.callbacks.heard.back().err, BROKER_ERR_ORDER_FILLED);

    std::vector<RecordedCall> placed = t.host.Recorder().CallsOf("IHostTrade_US::PlaceOrder");
    ASSERT_EQ(placed.size(), 1u);
    // Type, side, price and quantity only; there is no env in front of them.
    EXPECT_EQ(placed[0].numbers, (std::vector<long long>{BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, ask, 10}));
    EXPECT_EQ(placed[0].text, L"QLTX");
    std::vector<RecordedCall> hk = t.host.Recorder().CallsOf("IHostTrade_HK::PlaceOrder");
    EXPECT_TRUE(hk.empty());
}

TEST(HostSimTrade, HKErrorsReachTheCallbacksInTheirLow16Bits) {
    SimHostOptions options;
    // Makes the broker reject both orders after the calls have been accepted, so the error travels
    // through the callbacks.
    options.broker.rejectOrders = true;
    options.broker.hkServerIdMs = 300;  // both answers come before either order's update
    TradeHost t(options);
    const INT64 ask = t.Ask(1, L"00700");
    int cookie = 0;
    int err = 0;
    t.host.TradeHK().PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"00700", ask, 100, &err);
    t.host.TradeUS().PlaceOrder(&cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"QLTX", t.Ask(2, L"QLTX"), 10,
                                &err);
    t.Settle();
    ASSERT_GE(t.callbacks.heard.size(), 2u);
    // The answers come in the order of the requests, and both markets must report the same error
    // code.
    EXPECT_EQ(t.callbacks.heard[0].what, "hk-place");
    EXPECT_EQ(t.callbacks.heard[0].err, BROKER_ERR_REJECTED);
    EXPECT_EQ(t.callbacks.heard[1].what, "us-place");
    EXPECT_EQ(t.callbacks.heard[1].err, BROKER_ERR_REJECTED);
}

TEST(HostSimTrade, QueriesAreAnsweredWithTheirListsAndEmptyListsCountZero) {
    TradeHost t;
    IHostTrade_HK& hk = t.host.TradeHK();
    IHostTrade_US& us = t.host.TradeUS();
    int cookie = 0;
    int err = 0;
    ASSERT_TRUE(hk.QueryOrderList(0, &cookie, L"", L""));
    ASSERT_TRUE(hk.QueryPositionList(1, &cookie));
    ASSERT_TRUE(us.QueryAccInfo(&cookie));
    ASSERT_TRUE(us.QueryHisDealList(&cookie, L"", L"", &err));
    // The text is not a date, so this query is refused at once. That leaves four answers for five
    // requests, in the order in which they were made.
    EXPECT_FALSE(hk.QueryHisOrderList(0, &cookie, L"yesterday", L"", &err));
    EXPECT_EQ(err, BROKER_REFUSED_BAD_PARAM);
    t.Settle();
    ASSERT_EQ(t.callbacks.Kinds(),
              (std::vector<std::string>{"hk-orders", "hk-positions", "us-account", "us-his-deals"}));
    EXPECT_EQ(t.callbacks.heard[0].count, 0);
    // The simulated account starts out with positions, so this list is filled although nothing has
    // been traded.
    EXPECT_EQ(t.callbacks.heard[1].count, 3);
    EXPECT_EQ(t.callbacks.heard[1].env, 1);
    EXPECT_EQ(t.callbacks.heard[3].count, 15);
}

TEST(HostSimTrade, ASilentBrokerGivesCookiesAndARefusingOneRefusesEverything) {
    SimHostOptions silent;
    // Requests still succeed at the call in this mode, but no answer ever follows.
    silent.broker.answers = AnswerMode::Silent;
    TradeHost quiet(silent);
    const INT64 ask = quiet.Ask(1, L"00700");
    int cookie = 0;
    int err = 0;
    EXPECT_TRUE(quiet.host.TradeHK().UnlockTrade(&cookie, L"123456", L""));
    EXPECT_TRUE(quiet.host.TradeHK().PlaceOrder(0, &cookie, 0, 0, L"00700", ask, 100, &err));
    // A full minute, far longer than Settle waits, to tell silence from a slow answer.
    quiet.host.ManualClock()->Advance(60000);
    EXPECT_TRUE(quiet.callbacks.heard.empty());

    SimHostOptions refusing;
    refusing.broker.answers = AnswerMode::Refuse;
    TradeHost closed(refusing);
    // Reset so that the 0 checked below shows that the refusal wrote no code.
    err = 0;
    EXPECT_FALSE(closed.host.TradeHK().UnlockTrade(&cookie, L"123456", L""));
    EXPECT_FALSE(closed.host.TradeHK().PlaceOrder(0, &cookie, 0, 0, L"00700", ask, 100, &err));
    EXPECT_EQ(err, 0) << "refused without a code";
    EXPECT_FALSE(closed.host.TradeUS().QueryDealList(&cookie));
}

}  // namespace

namespace {

TEST(HostSimTrade, TheBrokerTakesTheHostsSeedAnswerDelayAndTradeSilenceOrRefusal) {
    SimHostOptions options;
    options.manualClock = true;
    options.seed = 9;
    options.answerMs = 250;
    // The broker's own values differ from the host's, 1 against 9 and 20 against 250, so the
    // checks show which of them wins.
    options.broker.seed = 1;
    options.broker.answerMs = 20;
    options.silent = {AnswerGroup::Trade};
    SimHost silent(options);
    EXPECT_EQ(silent.Broker().Options().seed, 9u);
    EXPECT_EQ(silent.Broker().Options().answerMs, 250);
    EXPECT_EQ(silent.Broker().Options().answers, AnswerMode::Silent);
    // Trade is still in the silent set here, so both modes apply at once and refusal must take
    // precedence.
    options.refused = {AnswerGroup::Trade};
    EXPECT_EQ(SimHost(options).Broker().Options().answers, AnswerMode::Refuse) << "refusing wins";
    // Naming only the quote group must leave the broker answering normally.
    options.silent = {AnswerGroup::Quote};
    options.refused = {AnswerGroup::Quote};
    EXPECT_EQ(SimHost(options).Broker().Options().answers, AnswerMode::Normal);
}

TEST(HostSimTrade, EveryMarketTickIsALookAtTheMarketForTheWorkingOrders) {
    SimHostOptions options;
    // Ticks fall at 100, 200, 300 and 400 ms, and the order gets its server id at 250, between two
    // of them.
    options.tickMs = 100;
    options.broker.hkServerIdMs = 250;
    TradeHost t(options);
    // 02800 (lot 500, ten lots a deal) bought at twice its ask: it crosses at every look.
    INT64 id = t.host.Universe().FindByCode(1, L"02800")->id;
    INT64 ask = t.host.Market().GearsOf(id)->at(0).sellPrice;
    // Integer division rounds the doubled ask down to a multiple of 100: an ask of 21340 would
    // give 42680 and then 42600.
    INT64 price = ask * 2 / 100 * 100;
    int cookie = 0;
    int err = 0;
    // Ten lots of 500 make 5000 shares a deal, so 15000 take exactly three looks to fill.
    ASSERT_TRUE(t.host.TradeHK().PlaceOrder(0, &cookie, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY, L"02800", price,
                                            15000, &err));
    t.host.ManualClock()->Advance(249);
    EXPECT_TRUE(t.host.Broker().Deals(kHKRealAccount).empty()) << "the ticks before its server id pass it by";
    t.host.ManualClock()->Advance(1);
    EXPECT_EQ(t.host.Broker().Deals(kHKRealAccount).size(), 1u) << "the look when it is numbered";
    // Read at 250 ms, so the next 50 ms must add exactly one tick, the one at 300, and with it the
    // second deal.
    std::uint64_t ticks = t.host.Market().TicksRun();
    t.host.ManualClock()->Advance(50);
    EXPECT_EQ(t.host.Market().TicksRun(), ticks + 1);
    EXPECT_EQ(t.host.Broker().Deals(kHKRealAccount).size(), 2u);
    // Reaches the tick at 400 ms, whose look brings the third and last 5000 shares and fills the
    // order.
    t.host.ManualClock()->Advance(100);
    EXPECT_EQ(t.host.Broker().Deals(kHKRealAccount).size(), 3u);
    EXPECT_EQ(t.host.Broker().Orders(kHKRealAccount).back().status, BROKER_STATUS_FILLED);
}

}  // namespace
