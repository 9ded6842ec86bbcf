// The push senders 1030-1034 driven through the host's push callbacks against the small host: what each
// push carries, what the tick, K-line and intraday senders remember per connection, and the re-pull of
// data the host did not have ready.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "QuoteWorld.h"

namespace quotetest {
namespace {

constexpr int kTickTime = 1496280600;  // 2017-06-01 01:30:00 UTC, 09:30:00 in Hong Kong
constexpr int kListEnd = 4;            // one of the statuses that end a push list

// Ticks differ in nothing but their sequence, so TickItem can build the expected text from that
// number alone. Turnover is price times volume: 352000 * 100 = 35200000.
HostTickerRecord Tick(INT64 sequence) {
    return {.Price = 352000,
            .Time = kTickTime,
            .Direction = 1,
            .Reserved = 0,
            .Sequence = sequence,
            .Volume = 100,
            .Turnover = 35200000};
}

// Has to agree with Tick field by field, with kTickTime written as Hong Kong time. A change to one
// needs the same change in the other.
std::string TickItem(INT64 sequence) {
    return R"({"Direction":"1","Price":"352000","Sequence":")" + std::to_string(sequence) +
           R"(","Time":"2017-06-01 09:30:00","Turnover":"35200000","Volume":"100"})";
}

// Each field has a value of its own, so two fields swapped on the way to the push show up in the
// text. Status 1 is one that lets a bar through.
HostKLDataRecord Bar(int time, int status = 1) {
    HostKLDataRecord bar{};
    bar.Status = status;
    bar.Time = time;
    bar.Open = 1;
    bar.Close = 2;
    bar.High = 3;
    bar.Low = 4;
    bar.PERatio = 5;
    bar.TurnoverRate = 6;
    bar.Volume = 7;
    bar.Turnover = 8;
    return bar;
}

// Takes a count, not an end: Bars(10, 3) has the times 10, 11 and 12.
std::vector<HostKLDataRecord> Bars(int first, int count) {
    std::vector<HostKLDataRecord> bars;
    for (int time = first; time < first + count; ++time) bars.push_back(Bar(time));
    return bars;
}

// As in Bar, distinct values reveal swapped fields, and the default status lets the minute
// through.
HostRTDataRecord Minute(int time, int status = 1) {
    return {.Status = status,
            .Time = time,
            .OpenedMins = 11,
            .CurPrice = 12,
            .LastClose = 13,
            .AvgPrice = 14,
            .Volume = 15,
            .Turnover = 16};
}

std::vector<HostRTDataRecord> Minutes(int first, int count) {
    std::vector<HostRTDataRecord> minutes;
    for (int time = first; time < first + count; ++time) minutes.push_back(Minute(time));
    return minutes;
}

// The "Time" texts of a push in order ("T<time value>" from the small host).
std::vector<int> TimesIn(const std::string& message) {
    std::vector<int> times;
    // The key ends after the letter T, so stoi starts on the digits and stops at the closing
    // quote: "Time":"T20" gives 20.
    const std::string key = R"("Time":"T)";
    for (auto at = message.find(key); at != std::string::npos; at = message.find(key, at + 1))
        times.push_back(std::stoi(message.substr(at + key.size())));
    return times;
}

// Both ends are included, unlike Bars and Minutes, whose second argument is a count.
std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int value = first; value <= last; ++value) values.push_back(value);
    return values;
}

// Pushes are addressed by socket handle, so the fixture first makes its client known to the host
// through a subscription. Tests then call the info callbacks directly, as the host would.
class PushSender : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_client.Connected());
        m_socket = SocketOf(m_client);
    }

    // The connection's handle, as the host learns it from a subscription.
    SOCKET SocketOf(testsupport::TcpClient& client) {
        // A non-fatal check, because gtest's fatal ones cannot be used in a function that returns
        // a value.
        EXPECT_NE(Ask(client, QuoteRequest(1005, R"("StockSubType":"1","Market":"1","StockCode":"00700")")),
                  std::nullopt);
        SOCKET socket = INVALID_SOCKET;
        // The reply has arrived by now, so the latest subscribe call is the one this client
        // caused. Subscribing two clients at the same time would break that.
        m_world.OnWindowThread([&] { socket = m_world.host.subscribeCalls.back().socket; });
        return socket;
    }
    // Everything in fn runs in one go on the window thread, so several pushes in one call follow
    // each other without other window work between them.
    void OnHost(const std::function<void(FakeQuoteHost&, IQuoteInfoCallback&)>& fn) {
        m_world.OnWindowThread([&] { fn(m_world.host, *m_world.Info()); });
    }
    // The start sequences the host was asked to read ticks from, one entry per read in call order.
    // They show what the sender remembers even when nothing is sent.
    std::vector<INT64> TickerStarts() {
        std::vector<INT64> starts;
        m_world.OnWindowThread([&] { starts = m_world.host.tickerStarts; });
        return starts;
    }
    bool Silent(testsupport::TcpClient& client) { return NothingBeforeMarkers(client); }

    // The client is built from the world's port, so the world must stay declared above it.
    QuoteWorld m_world;
    testsupport::TcpClient m_client{m_world.Port()};
    SOCKET m_socket = INVALID_SOCKET;
};

TEST_F(PushSender, TicksStartFromTheHighestSequencePushedToEachConnection) {
    testsupport::TcpClient other(m_world.Port());
    const SOCKET second = SocketOf(other);
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.ticks[kTencent] = {Tick(7), Tick(5)};  // the highest is not the last
        info.OnPushTickerPrice(kTencent, m_socket);
    });
    EXPECT_EQ(m_client.ReadMessage(),
              QuoteReply(1033, "0", "",
                         R"({"Market":"1","NextSequence":"-1","StockCode":"00700","TickerArr":[)" +
                             TickItem(7) + "," + TickItem(5) + "]}"));
    OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) {
        info.OnPushTickerPrice(kTencent, m_socket);
        info.OnPushTickerPrice(kTencent, second);
    });
    ASSERT_TRUE(m_client.ReadMessage().has_value());
    ASSERT_TRUE(other.ReadMessage().has_value());
    // The first connection starts at 0 and then at 7, the highest of 7 and 5. The other one has
    // received nothing yet and starts at 0, so the memory is per connection.
    EXPECT_EQ(TickerStarts(), (std::vector<INT64>{0, 7, 0}));
    // The lambda copies the counts on the window thread, and the loop keeps the returned vector
    // alive while it runs. Each read must have asked for at most 200 ticks.
    for (int max : [&] {
             std::vector<int> counts;
             m_world.OnWindowThread([&] { counts = m_world.host.tickerMaxCounts; });
             return counts;
         }())
        EXPECT_EQ(max, 200);
}

// One burst of host callbacks, as a market move makes: each connection gets all of its own pushes, in the
// order they were made.
TEST_F(PushSender, APushBurstLeavesWholeAndInOrderOnEveryConnection) {
    constexpr int kPushes = 300;
    testsupport::TcpClient other(m_world.Port());
    const SOCKET second = SocketOf(other);
    // All 600 pushes are made in one call, before either client reads, so the server has to hold
    // what the sockets do not take at once.
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        for (INT64 sequence = 1; sequence <= kPushes; ++sequence) {
            host.ticks[kTencent] = {Tick(sequence)};
            info.OnPushTickerPrice(kTencent, m_socket);
            info.OnPushTickerPrice(kTencent, second);
        }
    });
    // The clients are read one after the other; the second one's pushes have to wait complete
    // while the first is drained.
    for (testsupport::TcpClient* client : {&m_client, &other}) {
        for (INT64 sequence = 1; sequence <= kPushes; ++sequence) {
            const auto message = client->ReadMessage();
            ASSERT_TRUE(message.has_value()) << "push " << sequence;
            ASSERT_NE(message->find(TickItem(sequence)), std::string::npos) << *message;
        }
    }
}

TEST_F(PushSender, ATickReadOfNothingOrAFailureSendsNothingAndKeepsTheSequence) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.ticks[kTencent] = {Tick(9)};
        info.OnPushTickerPrice(kTencent, m_socket);
    });
    ASSERT_TRUE(m_client.ReadMessage().has_value());
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.ticks[kTencent].clear();  // 0 ticks
        info.OnPushTickerPrice(kTencent, m_socket);
        host.ticks.erase(kTencent);  // -1
        info.OnPushTickerPrice(kTencent, m_socket);
        info.OnPushTickerPrice(kTencent, m_socket);
    });
    EXPECT_TRUE(Silent(m_client));
    // Four reads: the first from 0, then three from 9. Neither the empty read nor the failed ones
    // may reset the sequence or move it.
    EXPECT_EQ(TickerStarts(), (std::vector<INT64>{0, 9, 9, 9}));
}

struct StateChangeCase {
    const char* name;
    int market, oldState, newState;
    INT64 nextStart;  // of the next tick push of the market-1 stock
};

// Ticks up to 9 have been pushed before the change. A next start of 0 means the sequence was
// forgotten, and 9 means it was kept; forgetting takes both the stock's own market and two
// different states.
const StateChangeCase kStateChanges[] = {
    {"ItsMarketChangingForgetsTheSequence", 1, 1, 2, 0},
    {"EqualStatesForgetNothing", 1, 2, 2, 9},
    {"AnotherMarketChangingForgetsNothing", 2, 1, 3, 9},
};

class PushStateChange : public PushSender, public testing::WithParamInterface<StateChangeCase> {};

TEST_P(PushStateChange, DecidesWhatTheTickSenderRemembers) {
    const StateChangeCase& row = GetParam();
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.ticks[kTencent] = {Tick(9)};
        info.OnPushTickerPrice(kTencent, m_socket);
        info.OnMarketStateChanged(row.market, row.oldState, row.newState);
        info.OnPushTickerPrice(kTencent, m_socket);
    });
    // The starts are enough to decide the case, so the pushed messages are left unread.
    EXPECT_EQ(TickerStarts(), (std::vector<INT64>{0, row.nextStart}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PushStateChange, testing::ValuesIn(kStateChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushSender, KLinePushCarriesTheHostsBarsWithTheStockHeader) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        // The callback takes a subscription type while the host's data is kept by KLType. In these
        // tests 5 becomes 0, 6 becomes 2, 11 becomes 1, 12 becomes 3 and 13 becomes 4.
        host.klReady.insert({kTencent, 3});
        host.klData[{kTencent, 3, 0}] = {Bar(20)};
        info.OnPushKLData(kTencent, m_socket, 12);
    });
    // The bar's Status decides whether it is sent but is not part of the item, unlike DataStatus
    // in the intraday push.
    EXPECT_EQ(
        m_client.ReadMessage(),
        QuoteReply(1032, "0", "",
                   R"({"KLDataArr":[{"Close":"2","High":"3","Low":"4","Open":"1","PERatio":"5","Time":"T20",)"
                   R"("Turnover":"8","TurnoverRate":"6","Volume":"7"}],"KLType":"3","Market":"1",)"
                   R"("RehabType":"0","StockCode":"00700"})"));
}

// One or two pushes on the same connection: the first sets the remembered time, the second is the
// one examined.
struct BarsCase {
    const char* name;
    std::vector<HostKLDataRecord> before;  // pushed first (nothing when empty)
    std::vector<HostKLDataRecord> now;
    std::vector<int> pushed;  // times of the second push; empty: no push
};

// Bars count from the last pushed time on, that time included: after 10 and 11, a list of 10 to 13
// gives 11, 12, 13. Up to 50 such bars go out together, while 51 shrink to the newest one.
// Statuses 0, 4, 5 and 7 cut the list at their bar, so bars behind it are lost even if their own
// status is fine; 1, 2, 3 and 6 pass.
const BarsCase kBars[] = {
    {"FiftyNewBarsAllGo", {}, Bars(1, 50), Range(1, 50)},
    {"FiftyOneNewBarsGiveOnlyTheNewest", {}, Bars(1, 51), {51}},
    {"TheBarPushedLastGoesAgainWithTheNewOnes", Bars(10, 2), Bars(10, 4), {11, 12, 13}},
    {"NothingNewStillRepeatsTheLastBar", Bars(10, 2), Bars(10, 2), {11}},
    {"OlderBarsAreLeftOut", Bars(10, 3), {Bar(5), Bar(12)}, {12}},
    {"AStatusThatEndsTheListEndsItThere", {}, {Bar(1), Bar(2), Bar(3, kListEnd), Bar(4)}, {1, 2}},
    {"StatusZeroEndsTheList", {}, {Bar(1), Bar(2, 0), Bar(3)}, {1}},
    {"StatusFiveEndsTheList", {}, {Bar(1, 5), Bar(2)}, {}},
    {"StatusSevenEndsTheList", {}, {Bar(1), Bar(2, 7)}, {1}},
    {"OtherStatusesPass", {}, {Bar(1, 2), Bar(2, 3), Bar(3, 6)}, {1, 2, 3}},
    {"FiftyOneAfterTheLastGiveOnlyTheNewest", Bars(1, 1), Bars(1, 51), {51}},
};

class PushBars : public PushSender, public testing::WithParamInterface<BarsCase> {};

TEST_P(PushBars, AreTheNewOnesUpToFifty) {
    const BarsCase& row = GetParam();
    // Without the ready mark the push would be put down for a later pull, and no bars would be
    // sent.
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback&) { host.klReady.insert({kTencent, 2}); });
    if (!row.before.empty()) {
        OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
            host.klData[{kTencent, 2, 0}] = row.before;
            info.OnPushKLData(kTencent, m_socket, 6);
        });
        // Takes the first push off the connection; otherwise the read below would return it in
        // place of the second.
        ASSERT_TRUE(m_client.ReadMessage().has_value());
    }
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.klData[{kTencent, 2, 0}] = row.now;
        info.OnPushKLData(kTencent, m_socket, 6);
    });
    // When the first bar already ends the list, no message goes out at all, not one with an empty
    // array.
    if (row.pushed.empty()) {
        EXPECT_TRUE(Silent(m_client));
    } else {
        const auto message = m_client.ReadMessage();
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(TimesIn(*message), row.pushed);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PushBars, testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory is kept per KLType as well as per connection. Types 1 and 2 hold the same bars, so a
// shared memory would cut the first push of type 1 down to the bar at 12.
TEST_F(PushSender, EachKLineKindRemembersItsOwnBarsAndAKindWithoutBarsRemembersNothing) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        for (int klType : {0, 1, 2}) {
            host.klReady.insert({kTencent, klType});
            host.klData[{kTencent, klType, 0}] = Bars(10, 3);
        }
        info.OnPushKLData(kTencent, m_socket, 6);   // KLType 2
        info.OnPushKLData(kTencent, m_socket, 11);  // KLType 1: its own memory
        info.OnPushKLData(kTencent, m_socket, 6);
        info.OnPushKLData(kTencent, m_socket, 5);  // KLType 0, from time 0 each time
        info.OnPushKLData(kTencent, m_socket, 5);
    });
    // In the order of the calls. The second push of type 2 repeats just its last bar, 12, while
    // type 0 sends 10 to 12 both times.
    const std::vector<std::pair<std::string, std::vector<int>>> expected = {
        {R"("KLType":"2")", {10, 11, 12}},
        {R"("KLType":"1")", {10, 11, 12}},
        {R"("KLType":"2")", {12}},
        {R"("KLType":"0")", {10, 11, 12}},
        {R"("KLType":"0")", {10, 11, 12}}};
    for (const auto& [kind, times] : expected) {
        const auto message = m_client.ReadMessage();
        ASSERT_TRUE(message.has_value());
        EXPECT_NE(message->find(kind), std::string::npos) << *message;
        EXPECT_EQ(TimesIn(*message), times) << *message;
    }
}

TEST_F(PushSender, ReadyKLinesAreMarkedReadAlsoWhenTheirReadFails) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.klReady.insert({kTencent, 3});
        // The kind is ready but has no data, so the read fails. The ready mark is still taken
        // back, and there is no array to free.
        info.OnPushKLData(kTencent, m_socket, 12);
        EXPECT_EQ(host.Calls("MarkKLDataRead"), 1);
        EXPECT_EQ(host.Calls("FreeKLData"), 0);
        host.klData[{kTencent, 3, 0}] = Bars(1, 1);
        info.OnPushKLData(kTencent, m_socket, 12);
        EXPECT_EQ(host.Calls("MarkKLDataRead"), 2);
        EXPECT_EQ(host.Calls("FreeKLData"), 1);
    });
    // Two pushes were made and one had data, so exactly one message may arrive.
    EXPECT_TRUE(m_client.ReadMessage().has_value());
    EXPECT_TRUE(Silent(m_client));
}

// The num field is the expected "Num" of the push, which has to equal the number of minutes
// actually sent, not the number the host returned.
struct MinutesCase {
    const char* name;
    std::vector<HostRTDataRecord> minutes;
    std::vector<int> pushed;
    int num;
};

// The rule for K-lines with a limit of 5: five minutes go out whole, six shrink to the newest, and
// Num drops to 1 with them.
const MinutesCase kMinutes[] = {
    {"FiveNewMinutesAllGo", Minutes(1, 5), Range(1, 5), 5},
    {"SixNewMinutesGiveOnlyTheNewest", Minutes(1, 6), {6}, 1},
    {"AStatusThatEndsTheListEndsItThere", {Minute(1), Minute(2, kListEnd), Minute(3)}, {1}, 1},
};

class PushMinutes : public PushSender, public testing::WithParamInterface<MinutesCase> {};

// Each case runs on a fresh connection, so nothing is remembered and every minute before the end
// of the list counts as new.
TEST_P(PushMinutes, AreTheNewOnesUpToFive) {
    const MinutesCase& row = GetParam();
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.rtReady.insert(kTencent);
        host.rtData[kTencent] = row.minutes;
        info.OnPushRTData(kTencent, m_socket);
    });
    const auto message = m_client.ReadMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(TimesIn(*message), row.pushed);
    EXPECT_NE(message->find(R"("Num":")" + std::to_string(row.num) + "\""), std::string::npos) << *message;
}

INSTANTIATE_TEST_SUITE_P(Cases, PushMinutes, testing::ValuesIn(kMinutes),
                         [](const auto& info) { return std::string(info.param.name); });

// The last pushed minute goes again with the newer ones, because its values may have changed
// meanwhile: after 100 and 101, a list of 100 to 102 gives 101 and 102.
TEST_F(PushSender, MinutesGoFromTheLastPushedOnAndTheHostsArrayIsAlwaysHandedBack) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.rtReady.insert(kTencent);
        host.rtData[kTencent] = Minutes(100, 2);
        info.OnPushRTData(kTencent, m_socket);
        host.rtData[kTencent] = Minutes(100, 3);
        info.OnPushRTData(kTencent, m_socket);
        host.rtData.erase(kTencent);  // a failed read
        info.OnPushRTData(kTencent, m_socket);
        // Three reads and three frees, the failed read included. This differs from K-lines, where
        // a failed read is not followed by a free.
        EXPECT_EQ(host.Calls("FreeRTData"), 3);
    });
    // Num stands beside the array and counts its two items; DataStatus carries each minute's
    // status.
    EXPECT_EQ(
        m_client.ReadMessage(),
        QuoteReply(1034, "0", "",
                   R"({"Market":"1","Num":"2","RTDataArr":[)"
                   R"({"AvgPrice":"14","CurPrice":"12","DataStatus":"1","LastClose":"13","OpenedMins":"11",)"
                   R"("Time":"T100","Turnover":"16","Volume":"15"},)"
                   R"({"AvgPrice":"14","CurPrice":"12","DataStatus":"1","LastClose":"13","OpenedMins":"11",)"
                   R"("Time":"T101","Turnover":"16","Volume":"15"}],"StockCode":"00700"})"));
    const auto second = m_client.ReadMessage();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(TimesIn(*second), (std::vector<int>{101, 102}));
    EXPECT_TRUE(Silent(m_client));
}

TEST_F(PushSender, GearPushCarriesAllTenLevelsEmptyOnesIncluded) {
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        // One level is set and the rest stay zero, so the push shows that empty levels are sent
        // and not cut off.
        host.gears[kTencent] = {{.BuyPrice = 351000,
                                 .SellPrice = 352000,
                                 .BuyVol = 100,
                                 .SellVol = 200,
                                 .BuyOrder = 1,
                                 .SellOrder = 2}};
        info.OnPushGearPrice(kTencent, m_socket);
    });
    std::string levels = R"({"BuyOrder":"1","BuyPrice":"351000","BuyVol":"100","SellOrder":"2",)"
                         R"("SellPrice":"352000","SellVol":"200"})";
    // Starts at 1 because level 0 is already written above; nine empty levels make up the ten.
    for (int i = 1; i < 10; ++i)
        levels +=
            R"(,{"BuyOrder":"0","BuyPrice":"0","BuyVol":"0","SellOrder":"0","SellPrice":"0","SellVol":"0"})";
    EXPECT_EQ(
        m_client.ReadMessage(),
        QuoteReply(1031, "0", "", R"({"GearArr":[)" + levels + R"(],"Market":"1","StockCode":"00700"})"));
}

// The market and trade state here are what the item must show. For an undescribed stock the market
// is "1" whatever its real one is, and the code is empty.
struct BatchBasicPushCase {
    const char* name;
    INT64 stock;
    bool described;
    int tradeState;
    std::string market;  // of the item
};

const BatchBasicPushCase kBatchBasicPushes[] = {
    {"SuspensionIsTheHostsStateUnchanged", kTencent, true, 2, "1"},
    {"StateOneStaysOne", kApple, true, 1, "2"},
    {"AStockTheHostCannotDescribeIsMarketOneWithoutCode", kApple, false, 0, "1"},
};

class BatchBasicPush : public PushSender, public testing::WithParamInterface<BatchBasicPushCase> {};

TEST_P(BatchBasicPush, CarriesTheHostsRecord) {
    const BatchBasicPushCase& row = GetParam();
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.priceSpread = 200;
        // A copy, so the change of TradeState does not reach the record the other tests share.
        HostBatchBasicRecord record = kBatchBasicRecord;
        record.TradeState = row.tradeState;
        host.batchBasics[row.stock] = record;
        if (!row.described) host.undescribed.insert(row.stock);
        info.OnPushBatchBasic(row.stock, m_socket);
        // Stock 0 is pushed after the real one; the silence checked at the end shows that it
        // produced no message.
        info.OnPushBatchBasic(0, m_socket);  // no stock: nothing
    });
    // Mirrors the rule for undescribed stocks: an empty code, otherwise the code of one of the two
    // stocks in the table.
    const std::string code = !row.described ? "" : row.stock == kTencent ? "00700" : "AAPL";
    EXPECT_EQ(m_client.ReadMessage(),
              QuoteReply(1030, "0", "",
                         R"({"SubSnapshotArr":[)" +
                             BatchBasicItem(row.market, code, std::to_string(row.tradeState)) + "]}"));
    EXPECT_TRUE(Silent(m_client));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchBasicPush, testing::ValuesIn(kBatchBasicPushes),
                         [](const auto& info) { return std::string(info.param.name); });

// A sender sends the text of its push before again when the next push is the same (the usual fan-out of
// one stock to every registered connection); these rows change one thing between the two pushes.
std::string GearPushOf(int buyPrice, const std::string& market, const std::string& code) {
    // Only the first level's buy price varies; the other values are zero, as in the
    // value-initialized record the fan-out test gives the host.
    std::string levels = R"({"BuyOrder":"0","BuyPrice":")" + std::to_string(buyPrice) +
                         R"(","BuyVol":"0","SellOrder":"0","SellPrice":"0","SellVol":"0"})";
    for (int i = 1; i < 10; ++i)
        levels +=
            R"(,{"BuyOrder":"0","BuyPrice":"0","BuyVol":"0","SellOrder":"0","SellPrice":"0","SellVol":"0"})";
    return QuoteReply(
        1031, "0", "",
        R"({"GearArr":[)" + levels + R"(],"Market":")" + market + R"(","StockCode":")" + code + R"("})");
}

struct FanOutCase {
    const char* name;
    // Runs on the window thread between the two pushes. It is a plain function pointer, so the
    // lambdas in the table must not capture anything.
    void (*change)(FakeQuoteHost& host);  // between the push to the first and the one to the second client
    INT64 secondStock;
    std::string second;  // what the second client gets
};

// Each row but the first changes one thing the text depends on: a level, the stock, or the host's
// description of it. Comparing levels alone would, for example, send the second client the 00700
// header with the AAPL push.
const FanOutCase kFanOuts[] = {
    {"NothingChangedGivesTheSameText", [](FakeQuoteHost&) {}, kTencent, GearPushOf(351000, "1", "00700")},
    {"AChangedLevelIsSent", [](FakeQuoteHost& host) { host.gears[kTencent][0].BuyPrice = 351500; }, kTencent,
     GearPushOf(351500, "1", "00700")},
    {"AnotherStockWithEqualLevelsHasItsOwnHeader", [](FakeQuoteHost&) {}, kApple,
     GearPushOf(351000, "2", "AAPL")},
    {"AStockTheHostNoLongerDescribesIsMarketOneWithoutCode",
     [](FakeQuoteHost& host) { host.undescribed.insert(kTencent); }, kTencent, GearPushOf(351000, "1", "")},
};

class PushFanOut : public PushSender, public testing::WithParamInterface<FanOutCase> {};

// Both pushes are made in one call, so nothing but row.change can alter the host between them.
TEST_P(PushFanOut, EachPushCarriesWhatTheHostHasAtItsCall) {
    const FanOutCase& row = GetParam();
    testsupport::TcpClient other(m_world.Port());
    const SOCKET second = SocketOf(other);
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        HostGearRecord level{};
        level.BuyPrice = 351000;
        host.gears[kTencent] = {level};
        // Both stocks get equal levels, which leaves the header as the sole difference when the
        // second push is for the other stock.
        host.gears[kApple] = {level};
        info.OnPushGearPrice(kTencent, m_socket);
        row.change(host);
        info.OnPushGearPrice(row.secondStock, second);
    });
    EXPECT_EQ(m_client.ReadMessage(), GearPushOf(351000, "1", "00700"));
    EXPECT_EQ(other.ReadMessage(), row.second);
}

INSTANTIATE_TEST_SUITE_P(Cases, PushFanOut, testing::ValuesIn(kFanOuts),
                         [](const auto& info) { return std::string(info.param.name); });

// The tick sender's connections differ in what they were pushed: a connection that is behind gets its own
// ticks between pushes of the same text to the others, and a tick the host corrects goes out corrected.
TEST_F(PushSender, TickPushesOfAFanOutFollowEachConnectionsOwnSequence) {
    testsupport::TcpClient other(m_world.Port());
    const SOCKET second = SocketOf(other);
    // Wraps tick items in the 1033 reply; the caller joins several items with commas.
    const auto push = [](const std::string& ticks) {
        return QuoteReply(
            1033, "0", "",
            R"({"Market":"1","NextSequence":"-1","StockCode":"00700","TickerArr":[)" + ticks + "]}");
    };
    OnHost([&](FakeQuoteHost& host, IQuoteInfoCallback& info) {
        host.ticks[kTencent] = {Tick(1)};
        info.OnPushTickerPrice(kTencent, m_socket);
        // The first connection has had tick 1 and the second nothing. The second is asked for from
        // 0 and the first from 1, yet the host returns both ticks each time and the sender passes
        // on what it gets.
        host.ticks[kTencent] = {Tick(1), Tick(2)};
        info.OnPushTickerPrice(kTencent, second);
        info.OnPushTickerPrice(kTencent, m_socket);
        // The price changes while the sequence stays 2, so a sender that judged sameness by
        // sequences alone would repeat the old price.
        host.ticks[kTencent][1].Price = 352500;
        info.OnPushTickerPrice(kTencent, second);
    });
    EXPECT_EQ(m_client.ReadMessage(), push(TickItem(1)));
    EXPECT_EQ(other.ReadMessage(), push(TickItem(1) + "," + TickItem(2)));
    EXPECT_EQ(m_client.ReadMessage(), push(TickItem(1) + "," + TickItem(2)));
    std::string corrected = TickItem(2);
    // The first match is the price. The digits 352000 also begin the turnover, but that comes
    // later in the text and must stay as it is.
    corrected.replace(corrected.find("352000"), 6, "352500");
    EXPECT_EQ(other.ReadMessage(), push(TickItem(1) + "," + corrected));
    // In call order: first connection 0, second 0, first 1, second 2. A connection's start follows
    // its own pushes, whatever went to the other one in between.
    EXPECT_EQ(TickerStarts(), (std::vector<INT64>{0, 0, 1, 2}));
}

// The host has been given no data, so the first three pushes fail in their reads, and the K-line
// and intraday ones are not marked ready. None of the five may send a message.
TEST_F(PushSender, HostReadFailuresSendNothing) {
    OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) {
        info.OnPushBatchBasic(kTencent, m_socket);
        info.OnPushGearPrice(kTencent, m_socket);
        info.OnPushTickerPrice(kTencent, m_socket);
        info.OnPushKLData(kTencent, m_socket, 6);
        info.OnPushRTData(kTencent, m_socket);
    });
    EXPECT_TRUE(Silent(m_client));
}

// Keeps the order of the pulls and picks one kind, so pulls of another kind do not disturb the
// counts in the tests.
std::vector<PullCall> PullsOf(QuoteWorld& world, const std::string& what) {
    std::vector<PullCall> found;
    for (const PullCall& pull : world.Pulls()) {
        if (pull.what == what) found.push_back(pull);
    }
    return found;
}

// Each not-ready push posts one event; the events are handled once the callbacks have returned.
TEST_F(PushSender, NotReadyKLinesArePulledOnceAtMostEveryFiveSeconds) {
    // Each push is a window call of its own, and the empty call after it returns once the posted
    // event has been handled. Without it the pull list might be read too early.
    const auto push = [&](int stockSubType) {
        OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) {
            info.OnPushKLData(kTencent, m_socket, stockSubType);
        });
        m_world.OnWindowThread([] {});  // its event has been handled
    };
    // The first push starts the five seconds. Repeats of 12 add nothing new, so two pairs are
    // waiting by the time 13 has been pushed.
    push(12);  // stamps only
    push(12);
    push(12);
    push(13);
    // Stops a full second short of the limit, since the real time spent in the test counts as
    // well.
    m_world.AdvanceClock(4000);  // the tick count also moves with real time
    push(12);
    EXPECT_TRUE(PullsOf(m_world, "KL").empty());
    // Brings the advance to 4000 + 1000 = 5000 ms, so the next push finds the five seconds over.
    m_world.AdvanceClock(1000);
    push(12);  // five seconds after the stamp: one pull per pair
    auto pulls = PullsOf(m_world, "KL");
    // Four pushes of type 12 and one of 13 went before the push that sets the pull off, yet each
    // pair is pulled once, in the order it was first seen.
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].klType, 3);
    EXPECT_EQ(pulls[1].klType, 4);
    EXPECT_EQ(pulls[0].stockId, kTencent);
    push(12);  // a new set, waiting for five seconds after that pass
    m_world.AdvanceClock(4000);
    push(12);
    EXPECT_EQ(PullsOf(m_world, "KL").size(), 2u);
    m_world.AdvanceClock(1000);
    push(12);
    // Two pulls from the first pass and one from the second: the pair 12 was put down again after
    // the first pass, while 13 was not.
    EXPECT_EQ(PullsOf(m_world, "KL").size(), 3u);
    EXPECT_TRUE(Silent(m_client));
}

// A lone not-ready push has no later push to post its event again: the timer pulls it when the five
// seconds are over.
TEST_F(PushSender, ALoneNotReadyPushIsStillPulledAfterFiveSeconds) {
    // The clock is not advanced here, so the test really takes the five seconds and measures them
    // with a steady clock.
    const auto pushed = std::chrono::steady_clock::now();
    OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) { info.OnPushRTData(kApple, m_socket); });
    ASSERT_TRUE(m_world.WaitUntil([&] { return !PullsOf(m_world, "RT").empty(); }, std::chrono::seconds(10)));
    const auto waited = std::chrono::steady_clock::now() - pushed;
    // A tenth of a second is allowed below five seconds for coarse ticks; the upper bound leaves
    // room for the timer to come round.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LE(waited, std::chrono::milliseconds(8000));
    const auto pulls = PullsOf(m_world, "RT");
    // The timer goes on ticking after the pull, so the count also shows that the stock is no
    // longer waiting.
    ASSERT_EQ(pulls.size(), 1u);
    EXPECT_EQ(pulls[0].stockId, kApple);
}

TEST_F(PushSender, AStockTheCacheCannotNameIsDroppedFromThePull) {
    OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) {
        // The unknown stock is put down first, so the test also shows that it does not keep the
        // one behind it from being pulled.
        info.OnPushRTData(987654, m_socket);  // no such stock
        info.OnPushRTData(kTencent, m_socket);
    });
    m_world.OnWindowThread([] {});
    m_world.AdvanceClock(5000);
    // Serves to post another event now that five seconds have passed; the stock is already
    // waiting, so it must not be pulled twice.
    OnHost([&](FakeQuoteHost&, IQuoteInfoCallback& info) { info.OnPushRTData(kTencent, m_socket); });
    m_world.OnWindowThread([] {});
    const auto pulls = PullsOf(m_world, "RT");
    ASSERT_EQ(pulls.size(), 1u);
    EXPECT_EQ(pulls[0].stockId, kTencent);
}

}  // namespace
}  // namespace quotetest
