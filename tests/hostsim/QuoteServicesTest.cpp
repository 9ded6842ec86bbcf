/*
 * Exercises the quote side of a simulated host: subscriptions, pulls, pushed updates, reads and
 * time texts. A request returns a code at once, while its answer comes later through the
 * callbacks, so most tests attach a spy, make the request, advance a manual clock and then compare
 * what the spy heard with the market model. That clock runs due work on the thread that advances
 * it, which keeps those tests single-threaded and exact to the millisecond. Two table-driven
 * suites build a new host for each row, and the last test uses the running clock with a message
 * loop on a second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "QuoteCallbackSpy.h"
#include "hostsim/market/TradingCalendar.h"
#include "hostsim/services/SimHost.h"

namespace {

using hostsim::SimHost;
using hostsim::SimHostOptions;
using hostsim::TradingCalendar;
using hosttest::QuoteCallbackSpy;

// No socket is opened for these; the tests use the two values only to tell one connection from
// another.
constexpr SOCKET kSocket = 5;
constexpr SOCKET kOther = 6;
const GUID* const kPlugin = &PLUGIN_GUID_SELVANE;

// A host whose clock only the test moves; quiet unless a test asks for more.
SimHostOptions Stepped() {
    SimHostOptions options;
    options.manualClock = true;
    // HostSimQuoteServicesLively sets its own period over this 0 when it wants heartbeats.
    options.heartbeatMs = 0;
    return options;
}

// One row of the table. An empty configure keeps the stepped options, call returns the code under
// test, and label becomes part of the test's name, so it must be unique and hold only characters
// that are valid in an identifier.
struct ResultCase {
    const char* label;
    std::function<void(SimHostOptions&)> configure;
    std::function<int(SimHost&)> call;
    int expected;
};

class HostSimQuoteRequestResults : public ::testing::TestWithParam<ResultCase> {};

TEST_P(HostSimQuoteRequestResults, AnswerAtTheCall) {
    const ResultCase& c = GetParam();
    SimHostOptions options = Stepped();
    // The options have to be changed before the host is built, because the host takes them in its
    // constructor.
    if (c.configure) c.configure(options);
    SimHost host(options);
    EXPECT_EQ(c.call(host), c.expected);
}

// The defaults subscribe on kSocket; passing false for subscribe drops the same subscription
// again. The host's code is returned unchanged so that a row can compare it.
int SubscribeTencent(SimHost& host, bool subscribe = true, SOCKET socket = kSocket) {
    return host.QuoteRequest().SubscribeBasicPrice(kPlugin, L"00700", 1, subscribe, socket);
}

// Here a klType of 0 selects the minute-data pull, and another value is passed on as the K-line
// type. The cookie is dropped because the rows look only at the returned code.
int PullTencent(SimHost& host, int klType) {
    int cookie = 0;
    return klType == 0 ? host.QuoteRequest().RequestRTData(kPlugin, &cookie, L"00700", 1)
                       : host.QuoteRequest().RequestKLData(kPlugin, &cookie, L"00700", 1, klType);
}

// The rows pin one code for each outcome: 0 for accepted, 2 for the subscription limit, 3 for a
// stock not found, 4 for a wrong or null plug-in GUID, 6 for a drop that comes too soon, 9 for a
// bad argument and 10 for a pull refused by option.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimQuoteRequestResults,
    ::testing::Values(
        ResultCase{"SubscriptionDone", nullptr, [](SimHost& h) { return SubscribeTencent(h); }, 0},
        ResultCase{"AnotherPluginGuid", nullptr,
                   [](SimHost& h) {
                       // A valid GUID that is not the plug-in's, so the host must compare the
                       // value and not merely test the pointer for null.
                       return h.QuoteRequest().SubscribeTicker(&IID_IHostQuoteData, L"00700", 1, true,
                                                               kSocket);
                   },
                   4},
        ResultCase{
            "NoPluginGuid", nullptr,
            [](SimHost& h) { return h.QuoteRequest().SubscribeRTData(nullptr, L"00700", 1, true, kSocket); },
            4},
        ResultCase{"UnknownCode", nullptr,
                   [](SimHost& h) {
                       return h.QuoteRequest().SubscribeGearPrice(kPlugin, L"99999", 1, true, kSocket);
                   },
                   3},
        ResultCase{"CodeOfAnotherMarket", nullptr,
                   [](SimHost& h) {
                       // The code exists, but in market 1. A stock is found by market and code
                       // together, so this pair is as unknown as 99999.
                       return h.QuoteRequest().SubscribeGearPrice(kPlugin, L"00700", 2, true, kSocket);
                   },
                   3},
        ResultCase{"KLineSubscriptionOfAnotherKind", nullptr,
                   [](SimHost& h) {
                       // The argument is a subscription kind, such as the 11 and 12 used further
                       // down, and not a K-line type; 5 is not accepted here.
                       return h.QuoteRequest().SubscribeKLData(kPlugin, L"00700", 1, true, 5, kSocket);
                   },
                   9},
        ResultCase{"InvalidSocket", nullptr,
                   [](SimHost& h) { return SubscribeTencent(h, true, INVALID_SOCKET); }, 9},
        ResultCase{"LimitReached", [](SimHostOptions& o) { o.subscriptionLimit = 1; },
                   [](SimHost& h) {
                       // This fills the limit of 1. The second call names the same stock and kind
                       // on another socket and still counts as a new subscription, so it gets 2.
                       SubscribeTencent(h);
                       return SubscribeTencent(h, true, kOther);
                   },
                   2},
        ResultCase{"DroppedTooSoon", [](SimHostOptions& o) { o.unsubscribeWaitMs = 60000; },
                   [](SimHost& h) {
                       // The clock does not move between the two calls, so the subscription is 0
                       // ms old when it is dropped, short of the 60000 required.
                       SubscribeTencent(h);
                       return SubscribeTencent(h, false);
                   },
                   6},
        ResultCase{"DroppedWhenOldEnough", [](SimHostOptions& o) { o.unsubscribeWaitMs = 60000; },
                   [](SimHost& h) {
                       SubscribeTencent(h);
                       // Exactly the required age is enough: at 60000 ms the drop is accepted, so
                       // the limit is inclusive.
                       h.ManualClock()->Advance(60000);
                       return SubscribeTencent(h, false);
                   },
                   0},
        ResultCase{"DroppingWhatIsNotHeld", nullptr, [](SimHost& h) { return SubscribeTencent(h, false); },
                   0},
        ResultCase{"PullAccepted", nullptr, [](SimHost& h) { return PullTencent(h, 0); }, 0},
        ResultCase{"PullRefusedByOption",
                   [](SimHostOptions& o) { o.refused.insert(hostsim::AnswerGroup::Quote); },
                   [](SimHost& h) { return PullTencent(h, 2); }, 10},
        ResultCase{"SubscriptionWhilePullsAreRefused",
                   [](SimHostOptions& o) { o.refused.insert(hostsim::AnswerGroup::Quote); },
                   [](SimHost& h) { return SubscribeTencent(h); }, 0},
        ResultCase{"PullOfKLineTypeFive", nullptr, [](SimHost& h) { return PullTencent(h, 5); }, 9},
        ResultCase{"PullOfKLineTypeTen", nullptr, [](SimHost& h) { return PullTencent(h, 10); }, 9},
        ResultCase{"KLinePullOfTypeZero", nullptr,
                   [](SimHost& h) {
                       int cookie = 0;
                       // Calls the service directly because PullTencent would turn type 0 into a
                       // minute-data pull and miss this check.
                       return h.QuoteRequest().RequestKLData(kPlugin, &cookie, L"00700", 1, 0);
                   },
                   9},
        ResultCase{"PullWithoutCookie", nullptr,
                   [](SimHost& h) { return h.QuoteRequest().RequestRTData(kPlugin, nullptr, L"00700", 1); },
                   9},
        ResultCase{"PullOfUnknownCode", nullptr,
                   [](SimHost& h) {
                       int cookie = 0;
                       // Type 2 is accepted for a known stock, so the 3 can come only from the
                       // code that is not found.
                       return h.QuoteRequest().RequestKLData(kPlugin, &cookie, L"NOPE", 2, 2);
                   },
                   3}),
    [](const auto& info) { return std::string(info.param.label); });

// Holds one host with the spy attached and the stock id most tests need. Each test gets a new
// instance, so no subscription or clock position carries over.
class HostSimQuoteServices : public ::testing::Test {
protected:
    // Options come in as a parameter so that a derived fixture can change them before m_host is
    // built. Attaching happens in the body, when both members exist.
    explicit HostSimQuoteServices(SimHostOptions options = Stepped()) : m_host(options) {
        m_host.AttachPlugin(m_spy);
        m_tencent = m_host.QuoteData().GetStockIDByCode(L"00700", 1);
    }
    // Members are destroyed in reverse order, m_spy before m_host. Detaching first keeps the host
    // from holding on to a spy that is already gone.
    ~HostSimQuoteServices() override { m_host.DetachPlugin(); }

    SimHost m_host;
    QuoteCallbackSpy m_spy;
    INT64 m_tencent = 0;
};

TEST_F(HostSimQuoteServices, APullIsAnsweredOnTheSteppingThreadAfterTheDelayAndMakesTheDataReadable) {
    IHostQuoteData& data = m_host.QuoteData();
    int cookie = 0;
    ASSERT_EQ(m_host.QuoteRequest().RequestRTData(kPlugin, &cookie, L"00700", 1), 0);
    EXPECT_NE(cookie, 0);
    EXPECT_EQ(data.IsRTDataReady(m_tencent), 0);
    // The default delay is 20 ms: after 19 nothing may have arrived, and one more millisecond
    // brings the answer.
    m_host.ManualClock()->Advance(19);
    EXPECT_TRUE(m_spy.Of("OnRTDataResult").empty()) << "answered after the delay, never in the call";
    m_host.ManualClock()->Advance(1);
    const auto answers = m_spy.Of("OnRTDataResult");
    ASSERT_EQ(answers.size(), 1u);
    // The cookie written by the request comes back in the answer, which is how a caller matches
    // the two; the 0 is the result.
    EXPECT_EQ(answers[0].numbers, (std::vector<long long>{cookie, 0}));
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    // The recorder notes callbacks as well as calls, under the interface's name, so the count must
    // agree with the spy's.
    EXPECT_EQ(m_host.Recorder().Count("IQuoteKLCallback::OnRTDataResult"), 1u);

    EXPECT_NE(data.IsRTDataReady(m_tencent), 0);
    HostRTDataRecord* items = nullptr;
    int count = 0;
    // The host allocates the array and passes it out. It counts as outstanding until FreeRTData
    // takes it back, as the two counts at the end show.
    ASSERT_TRUE(data.GetRTData(m_tencent, &items, &count));
    const auto minutes = m_host.Market().MinutesOf(m_tencent);
    ASSERT_EQ(count, static_cast<int>(minutes.size()));
    EXPECT_EQ(items[count - 1].CurPrice, minutes.back().price);
    EXPECT_EQ(items[count - 1].Time, minutes.back().time);
    EXPECT_EQ(items[count - 1].Status, 1);
    EXPECT_EQ(data.IsKLDataReady(m_tencent, 2), 0) << "K-lines are pulled on their own";
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 1);
    data.FreeRTData(items);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 0);
}

TEST_F(HostSimQuoteServices, KLinesOfEveryAdjustmentAreReadOnceReady) {
    IHostQuoteData& data = m_host.QuoteData();
    HostKLDataRecord* items = nullptr;
    // Starts at 5 so that the 0 checked below can only have been written by the failed read.
    int count = 5;
    EXPECT_FALSE(data.GetKLData(m_tencent, &items, &count, 2, 0));
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
    int cookie = 0;
    ASSERT_EQ(m_host.QuoteRequest().RequestKLData(kPlugin, &cookie, L"00700", 1, 2), 0);
    m_host.ManualClock()->Advance(20);
    EXPECT_EQ(m_spy.Of("OnKLDataResult").at(0).numbers, (std::vector<long long>{cookie, 0}));
    // The pull names a K-line type but no adjustment, so this single answer makes all three
    // adjustments readable.
    for (int rehab : {0, 1, 2}) {
        ASSERT_TRUE(data.GetKLData(m_tencent, &items, &count, 2, rehab)) << rehab;
        const auto bars = m_host.Market().BarsOf(m_tencent, 2, rehab);
        ASSERT_EQ(count, static_cast<int>(bars.size()));
        EXPECT_EQ(items[0].Close, bars[0].close);
        EXPECT_EQ(items[count - 1].Time, bars.back().time);
        // Each successful read hands out a new array, so it is freed within the pass, before items
        // is overwritten by the next one.
        data.FreeKLData(items);
    }
    // Adjustments run from 0 to 2; 3 fails even though the K-line itself is ready, and it leaves
    // no array behind.
    EXPECT_FALSE(data.GetKLData(m_tencent, &items, &count, 2, 3));
    // Freeing null is allowed and must not disturb the count, which ends at 0 after three reads
    // and three frees.
    data.FreeKLData(nullptr);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 0);
}

TEST_F(HostSimQuoteServices, QuotesBooksAndTicksAreTheMarkets) {
    // Gives the market 100 seconds in which to trade, because the tick checks below need more than
    // ten ticks. The clock then stands still, so host and market can be compared field by field.
    m_host.ManualClock()->Advance(100 * 1000);
    IHostQuoteData& data = m_host.QuoteData();
    HostBasicPriceRecord basic{};
    ASSERT_TRUE(data.GetBasicPrice(m_tencent, &basic));
    const auto quote = *m_host.Market().QuoteOf(m_tencent);
    EXPECT_EQ(basic.CurPrice, quote.price);
    EXPECT_EQ(basic.LastClose, quote.lastClose);
    EXPECT_EQ(basic.Volume, quote.volume);
    EXPECT_EQ(basic.Time, quote.time);
    EXPECT_EQ(basic.LotSize, 100);
    // Id 0 stands for no stock, and reads for it fail.
    EXPECT_FALSE(data.GetBasicPrice(0, &basic));

    HostGearRecord gears[HOST_GEAR_COUNT] = {};
    ASSERT_TRUE(data.GetGearPrice(m_tencent, gears, HOST_GEAR_COUNT));
    EXPECT_EQ(gears[0].BuyPrice, quote.price);
    EXPECT_EQ(gears[9].SellPrice, m_host.Market().GearsOf(m_tencent)->at(9).sellPrice);
    EXPECT_FALSE(data.GetGearPrice(m_tencent, nullptr, HOST_GEAR_COUNT));

    HostTickerRecord ticks[1000] = {};
    // The return value is the number of ticks written, oldest first. A last argument of 0 sets no
    // lower bound on the sequence.
    const int all = data.GetTickerList(m_tencent, ticks, 1000, 0);
    ASSERT_GT(all, 10);
    // Saved now because the following calls overwrite the same buffer.
    const INT64 last = ticks[all - 1].Sequence;
    EXPECT_EQ(data.GetTickerList(m_tencent, ticks, 5, 0), 5);
    EXPECT_EQ(ticks[4].Sequence, last) << "the newest five";
    // Only ticks after the given sequence are returned: if last were 50, asking from 47 would give
    // 48, 49 and 50.
    EXPECT_EQ(data.GetTickerList(m_tencent, ticks, 1000, last - 3), 3);
    // No room is a valid request that yields 0, even with a null buffer; a negative room or an
    // unknown stock yields -1 instead.
    EXPECT_EQ(data.GetTickerList(m_tencent, nullptr, 0, 0), 0);
    EXPECT_EQ(data.GetTickerList(m_tencent, ticks, -1, 0), -1);
    EXPECT_EQ(data.GetTickerList(0, ticks, 10, 0), -1);
}

struct TextCase {
    const char* label;
    int market;
    const wchar_t* code;
    int day;
    int minute;
    const wchar_t* dateTime;
    const wchar_t* date;
    const wchar_t* time;
};

class HostSimTimeTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(HostSimTimeTexts, AreTheStocksMarketLocalTime) {
    const TextCase& c = GetParam();
    SimHost host(Stepped());
    IHostQuoteData& data = host.QuoteData();
    const INT64 id = data.GetStockIDByCode(c.code, c.market);
    // MinuteTime gives the start of a trading minute, and the 7 added seconds show up as :07 in
    // the texts.
    const int value = TradingCalendar::MinuteTime(c.market, c.day, c.minute) + 7;
    // Not initialised on purpose to be read: for the unknown stock the formatter itself has to
    // write the empty text that is expected.
    wchar_t text[HOST_TIME_TEXT_UNITS];
    data.FormatDateTimeText(id, value, text);
    EXPECT_STREQ(text, c.dateTime);
    data.FormatDateText(id, value, text);
    EXPECT_STREQ(text, c.date);
    data.FormatTimeText(id, value, text);
    EXPECT_STREQ(text, c.time);
}

// Minute indexes count trading minutes only. Hong Kong's morning from 09:30 to 12:00 holds 150, so
// index 150 is 13:00, after the break. The two US rows lie on either side of the change to
// daylight saving on 8 March 2026, and both must read 09:30 although their UTC offsets differ.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimTimeTexts,
    ::testing::Values(TextCase{"HongKong", 1, L"00700", TradingCalendar::kFirstDay, 150,
                               L"2026-03-02 13:00:07", L"2026-03-02", L"13:00:07"},
                      TextCase{"UsBeforeDaylightSaving", 2, L"QLTX", TradingCalendar::kFirstDay, 0,
                               L"2026-03-02 09:30:07", L"2026-03-02", L"09:30:07"},
                      TextCase{"UsInDaylightSaving", 2, L"QLTX", TradingCalendar::kFirstDay + 7, 0,
                               L"2026-03-09 09:30:07", L"2026-03-09", L"09:30:07"},
                      TextCase{"UnknownStock", 1, L"NONE", TradingCalendar::kFirstDay, 0, L"", L"", L""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HostSimQuoteServices, SubscriptionsAndPushesAreListedPerConnectionAndDroppedAtTheClose) {
    IHostQuoteRequest& request = m_host.QuoteRequest();
    IHostQuoteData& data = m_host.QuoteData();
    ASSERT_EQ(request.SubscribeBasicPrice(kPlugin, L"00700", 1, true, kSocket), 0);
    ASSERT_EQ(request.SubscribeKLData(kPlugin, L"00700", 1, true, 12, kSocket), 0);
    ASSERT_EQ(request.SubscribeGearPrice(kPlugin, L"00700", 1, true, kOther), 0);
    EXPECT_TRUE(data.IsStockSubscribed(m_tencent, 12));
    EXPECT_FALSE(data.IsStockSubscribed(m_tencent, 4));

    HostSubscribedItem* items = nullptr;
    int count = 0;
    // A socket restricts the list to that connection, which holds two of the three subscriptions;
    // the later call with 0 lists all three.
    data.GetSubscribedList(&items, &count, kSocket);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(items[1].StockID, m_tencent);
    EXPECT_EQ(items[1].StockSubType, 12);
    EXPECT_EQ(items[1].Socket, kSocket);
    data.GetSubscribedList(&items, &count, 0);
    EXPECT_EQ(count, 3);

    // Kind 5 is taken, while kind 15 and stock 0 are refused, so exactly one push is registered on
    // kSocket.
    EXPECT_TRUE(data.SetStockPush(kSocket, m_tencent, 5, false));
    EXPECT_FALSE(data.SetStockPush(kSocket, m_tencent, 15, false));
    EXPECT_FALSE(data.SetStockPush(kSocket, 0, 5, false));
    EXPECT_EQ(m_host.Market().PushesOf(kSocket).size(), 1u);

    // Closing removes both subscriptions and the push of kSocket in one step. The gear
    // subscription on kOther has to survive.
    request.NotifySocketClosed(kPlugin, kSocket);
    data.GetSubscribedList(&items, &count, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(items[0].Socket, kOther);
    EXPECT_TRUE(m_host.Market().PushesOf(kSocket).empty());
    EXPECT_FALSE(data.IsStockSubscribed(m_tencent, 1));
}

TEST_F(HostSimQuoteServices, MovingStocksCallTheUpdatesOfTheirSubscribedKinds) {
    IHostQuoteRequest& request = m_host.QuoteRequest();
    request.SubscribeBasicPrice(kPlugin, L"00700", 1, true, kSocket);
    request.SubscribeGearPrice(kPlugin, L"00700", 1, true, kSocket);
    request.SubscribeRTData(kPlugin, L"00700", 1, true, kSocket);
    request.SubscribeTicker(kPlugin, L"00700", 1, true, kSocket);
    request.SubscribeKLData(kPlugin, L"00700", 1, true, 11, kSocket);
    request.SubscribeBrokerQueue(kPlugin, L"00700", 1, true, kSocket);
    // The plug-in reads the host inside its callbacks.
    int readsInside = 0;
    // Reads the host from within its own callback. A host that kept a non-recursive lock while
    // calling out would hang here.
    m_spy.SetHook([&](const hosttest::Callback& call) {
        HostBasicPriceRecord record{};
        if (call.name == "OnBasicPriceUpdate" && m_host.QuoteData().GetBasicPrice(m_tencent, &record)) {
            ++readsInside;
        }
    });
    m_host.ManualClock()->Advance(30 * 1000);
    // Every trade is expected to cause one update for each kind checked below, so the number of
    // trades serves as the expected count for them all.
    const std::size_t trades = m_host.Market().TicksOf(m_tencent, 0, 1000).size();
    ASSERT_GT(trades, 0u);
    EXPECT_EQ(m_spy.Of("OnBasicPriceUpdate").size(), trades);
    EXPECT_EQ(m_spy.Of("OnGearPriceUpdate").size(), trades);
    EXPECT_EQ(m_spy.Of("OnRTDataUpdate").size(), trades);
    EXPECT_EQ(m_spy.Of("OnBrokerQueueUpdate").size(), trades);
    const auto kl = m_spy.Of("OnKLDataUpdate");
    ASSERT_EQ(kl.size(), trades);
    EXPECT_EQ(kl[0].numbers, (std::vector<long long>{m_tencent, 1})) << "kind 11 is the one-minute K-line";
    EXPECT_EQ(static_cast<std::size_t>(readsInside), trades);
    EXPECT_EQ(m_host.Recorder().Count("IQuoteInfoCallback::OnGearPriceUpdate"), trades);
}

class HostSimQuoteServicesLively : public HostSimQuoteServices {
protected:
    // Static because it runs before the base class is constructed, when no member of this object
    // may be touched yet.
    static SimHostOptions Lively() {
        SimHostOptions options = Stepped();
        options.heartbeatMs = 10000;
        options.marketStateMs = 25000;
        return options;
    }
    HostSimQuoteServicesLively() : HostSimQuoteServices(Lively()) {}
};

TEST_F(HostSimQuoteServicesLively, HeartbeatsGoToTheKnownConnectionsAndStatesChangeOnTheirPeriod) {
    m_host.QuoteRequest().SubscribeTicker(kPlugin, L"00700", 1, true, kSocket);
    // kOther has a push but no subscription, which is enough to make it a known connection that
    // receives heartbeats.
    m_host.QuoteData().SetStockPush(kOther, m_tencent, 2, false);
    m_host.ManualClock()->Advance(20000);
    const auto beats = m_spy.Of("OnPushHeartBeat");
    // Two periods of 10000 ms fit into 20000, with two connections each: 4 beats, ordered by time
    // and then by connection. Index 0 is therefore kSocket at 10 seconds and index 3 is kOther at
    // 20.
    ASSERT_EQ(beats.size(), 4u);
    EXPECT_EQ(beats[0].numbers,
              (std::vector<long long>{kSocket, hostsim::SimMarket::kEpochUnixSeconds + 10}));
    EXPECT_EQ(beats[3].numbers, (std::vector<long long>{kOther, hostsim::SimMarket::kEpochUnixSeconds + 20}));
    EXPECT_TRUE(m_spy.Of("OnMarketStateChanged").empty());
    // The clock reaches 25000, the first market-state period; the next heartbeat is due only at
    // 30000.
    m_host.ManualClock()->Advance(5000);
    const auto states = m_spy.Of("OnMarketStateChanged");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].numbers, (std::vector<long long>{1, 1, 2}));
    EXPECT_EQ(states[1].numbers, (std::vector<long long>{2, 1, 3}));
    m_host.QuoteRequest().NotifySocketClosed(kPlugin, kSocket);
    // At 30000 the third heartbeat is due, now for kOther alone, which brings the total from 4 to
    // 5.
    m_host.ManualClock()->Advance(5000);
    EXPECT_EQ(m_spy.Of("OnPushHeartBeat").back().numbers.at(0), kOther) << "closed connections get none";
    EXPECT_EQ(m_spy.Of("OnPushHeartBeat").size(), 5u);
}

// The program's clock: answers and ticks come through the message loop of the thread that attached.
TEST(HostSimQuoteServicesOnAWindowThread, AnswersArriveOnTheAttachingThreadAfterTheDelay) {
    // manualClock is left unset here, so time passes by itself and callbacks need a running
    // message loop.
    SimHostOptions options;
    options.answerMs = 50;
    options.heartbeatMs = 0;
    SimHost host(options);
    QuoteCallbackSpy spy;
    platform::Event answered;
    spy.SignalOn("OnKLDataResult", &answered);
    platform::Event attached;
    platform::ThreadHandle loop = 0;
    std::thread::id loopId;
    // Attaching and detaching both happen on this thread, since the callbacks are tied to the
    // thread that attached. loop and loopId are written before the event is set, so the test may
    // read them once its wait has succeeded.
    std::thread window([&] {
        loop = platform::CurrentThread();
        loopId = std::this_thread::get_id();
        host.AttachPlugin(spy);
        attached.Set();
        platform::RunMessageLoop();
        host.DetachPlugin();
    });
    ASSERT_TRUE(attached.Wait(5000));
    int cookie = 0;
    // The delay is kept in the host's whole milliseconds, which can come up to one short of the same span in
    // steady time, so it is measured in them; steady time bounds the wait from above.
    const std::int64_t askedMs = host.Clock().NowMs();
    const auto asked = std::chrono::steady_clock::now();
    // Asked from the test's thread, not from the window's, so the thread check below proves that
    // the answer was carried over to the loop.
    ASSERT_EQ(host.QuoteRequest().RequestKLData(kPlugin, &cookie, L"600519", 3, 9), 0);
    ASSERT_TRUE(answered.Wait(5000));
    const std::int64_t waitedMs = host.Clock().NowMs() - askedMs;
    const auto waited = std::chrono::steady_clock::now() - asked;
    // Ends the message loop so that the thread can detach and finish. The spy is read after the
    // join, when no callback can still be arriving.
    platform::RequestQuit(loop, 0);
    window.join();
    const auto answers = spy.Of("OnKLDataResult");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].numbers, (std::vector<long long>{cookie, 0}));
    EXPECT_EQ(answers[0].thread, loopId);
    EXPECT_GE(waitedMs, options.answerMs);
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
}

}  // namespace
