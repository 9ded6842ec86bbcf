#pragma once
// The simulated market: a seeded universe whose stocks trade on a market clock, with per-market states,
// subscriptions and push registrations per connection, pulls that make data ready, and heartbeats. Every
// moving part runs as a task of the clock (the host's main thread, or a test stepping a ManualClock); reads
// and requests may come from any thread (one lock guards the state). The same seed and the same clock steps
// give the same market and the same callbacks in the same order.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/clock/SimClock.h"
#include "hostsim/market/BrokerQueues.h"
#include "hostsim/market/HistoryKLines.h"
#include "hostsim/market/MarketListener.h"
#include "hostsim/market/MarketRecords.h"
#include "hostsim/market/Plates.h"
#include "hostsim/market/Snapshots.h"
#include "hostsim/market/StockSeries.h"
#include "hostsim/market/StockUniverse.h"
#include "hostsim/market/SubscriptionBook.h"
#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

struct MarketOptions {
    std::int64_t tickMs = 1000;          // market clock period; 0 freezes prices, books, ticks and bars
    std::int64_t answerMs = 20;          // delay of pull answers
    bool silentPulls = false;            // pulls and snapshots are accepted and never answered, and no
                                         // batch-basic record arrives
    int subscriptionLimit = 500;         // over all connections
    std::int64_t unsubscribeWaitMs = 0;  // a younger subscription may not be dropped
    std::int64_t heartbeatMs = 10000;    // 0 = no heartbeat
    std::int64_t marketStateMs = 0;      // period of market-state changes; 0 = never
};

// Bars of several stocks at up to a few time points each.
struct KLPointsQuery {
    std::vector<INT64> stockIds;
    std::vector<std::wstring> points;
    int klType = 0;
    int rehabType = 0;
    int noDataMode = 0;
    int maxCount = 0;  // the answer holds whole stocks of at most this many items; 0 or less: no limit
};

class SimMarket {
public:
    static constexpr int kFirstMarket = 1;
    static constexpr int kLastMarket = 4;
    static constexpr int kTradePercent = 60;  // chance that a stock trades in a tick of its open market
    // Update and push callbacks of a tick made in one task of the clock; the rest follow in tasks of their
    // own, so that the clock's thread handles its other messages in between.
    static constexpr std::size_t kCallbacksPerTurn = 64;
    // Heartbeat time stamps count Unix seconds from the first trading day's midnight (UTC) on.
    static constexpr std::int64_t kEpochUnixSeconds = std::int64_t{TradingCalendar::kFirstDay} * 86400;

    SimMarket(const StockUniverse& universe, const MarketOptions& options, SimClock& clock);
    SimMarket(const SimMarket&) = delete;
    SimMarket& operator=(const SimMarket&) = delete;
    ~SimMarket();

    // Null stops the calls; set and cleared on the clock's thread.
    void SetListener(MarketListener* listener) { m_listener.store(listener); }
    // Called after every tick (also one in which nothing traded) once its callbacks are all made, on the
    // clock's thread, with no lock held; set before the clock runs. The host hands the ticks to its broker.
    void SetTickListener(std::function<void()> onTicked) { m_onTicked = std::move(onTicked); }
    const StockUniverse& Universe() const { return m_universe; }
    const MarketOptions& Options() const { return m_options; }

    // Reads. The lists are values (empty for a stock the universe does not have, or a K-line type or
    // adjustment the market does not have), so a loop over a call's result is safe.
    std::optional<QuoteRecord> QuoteOf(INT64 stockId) const;
    // The book by value, so that a read allocates nothing; empty for a stock the universe does not have.
    std::optional<GearBook> GearsOf(INT64 stockId) const;
    std::vector<TickRecord> TicksOf(INT64 stockId, std::int64_t afterSequence, int maxCount) const;
    std::vector<MinuteRecord> MinutesOf(INT64 stockId) const;
    std::vector<BarRecord> BarsOf(INT64 stockId, int klType, int rehabType) const;
    // What changed in those bars since a reader stood at seen (StockSeries::BarsChangedSince); nothing where
    // BarsOf has nothing.
    std::optional<BarTail> BarsChangedSince(INT64 stockId, int klType, int rehabType,
                                            const BarMark& seen) const;
    int StateOf(int market) const;
    // The trading day a market is in (or last closed); 0 for a market it does not have.
    int TradingDayOf(int market) const;
    std::optional<ExRightRecord> ExRightOf(INT64 stockId) const;
    // The history store: bars of a stock between two date texts (null: open end), in pages of maxCount;
    // nothing for a stock, K-line type or adjustment the market does not have, or a malformed text.
    std::optional<HistoryPage> HistoryKLinesOf(INT64 stockId, int klType, int rehabType,
                                               const std::wstring* start, const std::wstring* end,
                                               int maxCount) const;
    // Host time stamp (heartbeats): the epoch plus the clock's seconds.
    INT64 TimeStamp() const;
    std::uint64_t TicksRun() const;

    // Intraday data and K-lines are ready once a pull of them was answered, until their market next
    // changes state.
    bool IsRTDataReady(INT64 stockId) const;
    bool IsKLDataReady(INT64 stockId, int klType) const;
    // Accept a pull of a stock the universe has (and a K-line type the market has): a fresh non-zero
    // cookie, answered after the answer delay unless pulls are silent.
    int RequestRTData(INT64 stockId);
    int RequestKLData(INT64 stockId, int klType);
    // On the clock's thread, for tests that count what happens before a pull is answered: answers of those
    // pulls that fall due while held wait, in order, until released.
    void HoldPullAnswers();
    void ReleasePullAnswers();

    // Accept a query of bars at time points: a fresh non-zero cookie, answered through the listener's
    // OnKLPointsAnswered after the answer delay unless pulls are silent (read from the market as it is then).
    int RequestKLPoints(KLPointsQuery query);
    // A snapshot of any ID (not known for one the universe does not have); a request of several is answered
    // after the answer delay with the records as they are then, unless pulls are silent or it was cancelled.
    SnapshotRecord SnapshotOf(INT64 stockId) const;
    int RequestSnapshot(std::vector<INT64> stockIds);
    void CancelSnapshot(int cookie);
    // Readable for a stock some connection holds subscribed for basic prices.
    std::optional<BatchBasicRecord> BatchBasicOf(INT64 stockId) const;
    // The brokers at the stock's book now; empty for a stock without a queue.
    std::vector<BrokerEntry> BrokerQueueOf(INT64 stockId) const;

    // Plate lists (kind PlatesetIDs or PlateSubIDs) are readable once a fetch of them was answered, and stay
    // so. A fetch of a list the market does not have is answered PULL_NOT_FOUND.
    const PlateBook& Plates() const { return m_plates; }
    std::optional<std::vector<INT64>> PlateListOf(PullKind kind, INT64 groupId) const;
    int RequestPlateList(PullKind kind, INT64 groupId);

    SubscribeResult Subscribe(SOCKET socket, INT64 stockId, int kind);
    SubscribeResult Unsubscribe(SOCKET socket, INT64 stockId, int kind);
    bool IsSubscribed(INT64 stockId, int kind) const;
    std::vector<SubscriptionRecord> SubscriptionsOf(SOCKET socket) const;  // socket 0 = all
    void SetPush(SOCKET socket, INT64 stockId, int pushType, bool drop);
    std::vector<PushRegistration> PushesOf(SOCKET socket) const;  // socket 0 = all
    void ConnectionClosed(SOCKET socket);
    std::set<SOCKET> KnownConnections() const;

private:
    struct Session {
        int market = 0;
        int state = MARKET_OPEN;
        int cycleStep = 0;
        int day = TradingCalendar::kFirstDay;
        int second = 0;          // trading seconds of the day so far
        bool newDayDue = false;  // closed since: the next open tick begins the next trading day
        int minuteDue = -1;      // lunch break since: the next open tick goes on at this minute
    };
    struct StateChange {
        int market;
        int oldState;
        int newState;
    };
    using Update = std::pair<INT64, int>;

    void ScheduleTick();
    void ScheduleHeartbeat();
    void ScheduleStateChange();
    void RunTick();
    // The next kCallbacksPerTurn callbacks of the tick; the tick's listener once they are all made.
    void DeliverSome();
    void RunHeartbeat();
    void RunStateChange();
    void TickSessionLocked(Session& session, std::vector<Update>& updates,
                           std::vector<PushRegistration>& pushes);
    void BeginDayLocked(Session& session, int day);
    void EnterMinuteLocked(const Session& session, int minute);
    int NextCookieLocked();
    int SchedulePull(PullKind kind, INT64 stockId, int klType);
    // The data of the pull is ready from now on, and the listener hears of it.
    void AnswerPull(PullKind kind, INT64 stockId, int klType, int cookie);
    std::vector<HistoryBar> BarsAtPoints(const KLPointsQuery& query) const;
    void AnswerSnapshot(int cookie, const std::vector<INT64>& stockIds);
    const std::vector<INT64>* PlateListLocked(PullKind kind, INT64 groupId) const;
    // Runs task after delayMs on the clock, unless the market is gone by then.
    void After(std::int64_t delayMs, std::function<void()> task);
    const StockSeries* SeriesOfLocked(INT64 stockId) const;

    const StockUniverse& m_universe;
    const MarketOptions m_options;
    SimClock& m_clock;
    std::atomic<MarketListener*> m_listener{nullptr};
    std::function<void()> m_onTicked;
    // The callbacks of the last tick, made in order on the clock's thread; a tick that falls due before they
    // are all made waits for them.
    std::vector<Update> m_dueUpdates;
    std::vector<PushRegistration> m_duePushes;
    std::size_t m_delivered = 0;  // of the updates, then the pushes
    bool m_tickWaits = false;
    bool m_pullsHeld = false;
    std::vector<std::function<void()>> m_heldPullAnswers;

    mutable std::mutex m_lock;
    std::vector<StockSeries> m_series;  // in universe order
    std::array<std::vector<std::size_t>, kLastMarket + 1> m_stocksOfMarket;
    std::array<Session, kLastMarket + 1> m_sessions;
    SeededRandom m_random;
    SubscriptionBook m_book;
    std::set<INT64> m_rtReady;
    std::set<std::pair<INT64, int>> m_klReady;
    PlateBook m_plates;
    std::set<std::pair<PullKind, INT64>> m_plateListsReady;
    std::set<int> m_snapshotsAsked;  // not answered nor cancelled yet
    int m_lastCookie = 0;
    std::uint64_t m_ticksRun = 0;
    // Tasks still queued on the clock when the market is destroyed find this expired and do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace hostsim
