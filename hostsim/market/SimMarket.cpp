/*
 * Runs the market as tasks of one clock that change state under m_lock, release it and then call
 * the listener. A tick moves open sessions on, trades their stocks and collects callbacks, which
 * go out in portions before the next tick may start. State changes switch sessions between open,
 * lunch and closed and withdraw what pulls had made ready. Requests return a cookie at once and
 * are answered by a later task; reads copy values out under the lock. Methods ending in Locked
 * need m_lock held by the caller, and since it is not recursive, that caller must not call a
 * public method that takes it.
 */
#include "hostsim/market/SimMarket.h"

#include <algorithm>
#include <limits>

namespace hostsim {

namespace {

constexpr std::uint64_t kTickStream = 0x7469636B;  // the trades' own random stream
constexpr int kDayKLType = 2;                      // the day bars hold the close before the ex-right day
// Session::cycleStep indexes these, not the state, because MARKET_OPEN stands twice in the lunch
// cycle and leads once to lunch and once to the close. The first entry has to match the state a
// new Session starts in.
constexpr std::array<int, 4> kCycleWithLunch = {MARKET_OPEN, MARKET_LUNCH_BREAK, MARKET_OPEN, MARKET_CLOSED};
constexpr std::array<int, 2> kCycleWithoutLunch = {MARKET_OPEN, MARKET_CLOSED};

// Kinds whose data a trade changes and that have an update callback; ticks and broker queues have none.
bool MovesWithTrades(int kind) {
    return kind == SUB_BASIC_PRICE || kind == SUB_GEAR_PRICE || kind == SUB_RT_DATA ||
           kind == SUB_BROKER_QUEUE || (kind >= SUB_KL_FIRST && kind <= SUB_KL_LAST);
}

}  // namespace

// The universe and the clock are held by reference and must outlive the market. Trades draw from a
// stream of their own derived from the universe's seed, so other users of that seed do not shift
// them.
SimMarket::SimMarket(const StockUniverse& universe, const MarketOptions& options, SimClock& clock)
    : m_universe(universe),
      m_options(options),
      m_clock(clock),
      m_random(SeededRandom::StreamSeed(universe.Seed(), kTickStream)),
      m_book(options.subscriptionLimit, options.unsubscribeWaitMs),
      m_plates(universe) {
    m_series.reserve(universe.Stocks().size());
    for (const SimStock& stock : universe.Stocks()) {
        // One series per stock, also for a stock whose market is out of range, so that a position
        // in m_series equals the position in the universe. SeriesOfLocked depends on that.
        m_series.emplace_back(stock, universe.Ladder(), TradingCalendar::kFirstDay, universe.Seed());
        if (stock.market >= kFirstMarket && stock.market <= kLastMarket) {
            // A stock left out here can still be read, but no tick, new day or state change
            // reaches it.
            m_stocksOfMarket[static_cast<std::size_t>(stock.market)].push_back(m_series.size() - 1);
        }
    }
    // Slot 0 of the sessions stays unused, so that market numbers index the array directly.
    for (int market = kFirstMarket; market <= kLastMarket; ++market) {
        m_sessions[static_cast<std::size_t>(market)].market = market;
    }
    // Scheduling comes last, when the series and sessions that the tasks work on are complete.
    ScheduleTick();
    ScheduleHeartbeat();
    ScheduleStateChange();
}

SimMarket::~SimMarket() {
    // Tasks still on the clock hold a weak pointer to this token and skip their work once it is
    // gone.
    m_alive.reset();
}

// The task usually captures this, so the token is tested before the task is touched. Test and task
// are not one atomic step: the market has to be destroyed on the clock's thread, or once the clock
// runs no more tasks.
void SimMarket::After(std::int64_t delayMs, std::function<void()> task) {
    std::weak_ptr<int> alive = m_alive;
    m_clock.After(delayMs, [alive, task = std::move(task)] {
        if (!alive.expired()) {
            task();
        }
    });
}

// Queues a single run; RunTick queues the next one, so the chain lasts as long as each run renews
// it. The heartbeat and the state changes work the same way.
void SimMarket::ScheduleTick() {
    if (m_options.tickMs > 0) {
        After(m_options.tickMs, [this] { RunTick(); });
    }
}

void SimMarket::ScheduleHeartbeat() {
    if (m_options.heartbeatMs > 0) {
        After(m_options.heartbeatMs, [this] { RunHeartbeat(); });
    }
}

void SimMarket::ScheduleStateChange() {
    if (m_options.marketStateMs > 0) {
        After(m_options.marketStateMs, [this] { RunStateChange(); });
    }
}

const StockSeries* SimMarket::SeriesOfLocked(INT64 stockId) const {
    const SimStock* stock = m_universe.FindById(stockId);
    // The pointer's distance from the start of the universe's list is the index into m_series,
    // which works because FindById points into that list and both keep the same order. The series
    // never grows after construction, so the result stays valid, but its content may be read only
    // under the lock.
    return stock == nullptr ? nullptr
                            : &m_series[static_cast<std::size_t>(stock - m_universe.Stocks().data())];
}

void SimMarket::RunTick() {
    // The previous tick's callbacks are still going out, and clearing the lists now would lose the
    // rest. This run only leaves a note and does not reschedule; DeliverSome starts the tick again
    // when it is through, which also renews the chain.
    if (m_delivered < m_dueUpdates.size() + m_duePushes.size()) {
        m_tickWaits = true;
        return;
    }
    m_dueUpdates.clear();
    m_duePushes.clear();
    m_delivered = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_ticksRun;
        for (int market = kFirstMarket; market <= kLastMarket; ++market) {
            TickSessionLocked(m_sessions[static_cast<std::size_t>(market)], m_dueUpdates, m_duePushes);
        }
    }
    // The next tick is queued before any callback runs, so the time listeners take does not delay
    // its queueing. If it falls due too early, it waits by the check above.
    ScheduleTick();
    DeliverSome();
}

void SimMarket::DeliverSome() {
    const std::size_t due = m_dueUpdates.size() + m_duePushes.size();
    // With 150 callbacks due, three turns make 64, 64 and 22 of them.
    const std::size_t end = std::min(due, m_delivered + kCallbacksPerTurn);
    // Loaded once per turn: a listener cleared between two turns is not called again, and the
    // callbacks left over are dropped.
    MarketListener* listener = m_listener.load();
    if (listener == nullptr) {
        m_delivered = due;  // nobody to tell
    }
    for (; m_delivered < end; ++m_delivered) {
        // m_delivered counts through both lists as if they were one: with 10 updates, position 12
        // is push number 2, counted from 0. So all data updates of a tick precede its pushes.
        if (m_delivered < m_dueUpdates.size()) {
            const Update& update = m_dueUpdates[m_delivered];
            listener->OnDataMoved(update.first, update.second);
        } else {
            const PushRegistration& push = m_duePushes[m_delivered - m_dueUpdates.size()];
            listener->OnPushDue(push.socket, push.stockId, push.pushType);
        }
    }
    if (m_delivered < due) {
        After(0, [this] { DeliverSome(); });
        return;
    }
    // Reached once per tick, after the last portion, and also when nothing was due or no listener
    // is set.
    if (m_onTicked) {
        m_onTicked();
    }
    if (m_tickWaits) {
        m_tickWaits = false;
        // Queued rather than called directly, so that the clock's thread can handle other work
        // first and ticks do not nest.
        After(0, [this] { RunTick(); });
    }
}

// Moves the session on by one step and lets its stocks trade at the new time. Stocks are visited
// in universe order and draw from one shared random stream, so a change in the order or number of
// draws changes every later trade of the run.
void SimMarket::TickSessionLocked(Session& session, std::vector<Update>& updates,
                                  std::vector<PushRegistration>& pushes) {
    if (session.state != MARKET_OPEN) {
        return;
    }
    if (session.newDayDue) {
        session.newDayDue = false;
        // A close can come before any tick of the afternoon has used up minuteDue. It is cleared
        // here, or the new day would jump straight to its afternoon.
        session.minuteDue = -1;
        BeginDayLocked(session, TradingCalendar::NextTradingDay(session.day));
    } else if (session.minuteDue >= 0) {
        // The jump only goes forward. If the afternoon starts at minute 150, a session at second
        // 4000 moves to second 9000, while one already at second 9100 stays there and spends this
        // tick without advancing.
        if (session.minuteDue * 60 > session.second) {
            session.second = session.minuteDue * 60;
            EnterMinuteLocked(session, session.minuteDue);
        }
        session.minuteDue = -1;
    } else if (++session.second % 60 == 0) {
        int minute = session.second / 60;
        // Minutes count from 0, so a day of 330 minutes ends when second 19800 gives minute 330,
        // and the next trading day begins without a state change.
        if (minute >= TradingCalendar::MinutesPerDay(session.market)) {
            BeginDayLocked(session, TradingCalendar::NextTradingDay(session.day));
        } else {
            EnterMinuteLocked(session, minute);
        }
    }
    // The series gets whole seconds: second 125 is the time of minute 2 plus 5 seconds.
    const std::int32_t time =
        TradingCalendar::MinuteTime(session.market, session.day, session.second / 60) + session.second % 60;
    for (std::size_t index : m_stocksOfMarket[static_cast<std::size_t>(session.market)]) {
        // A suspended stock is passed over before the draw and uses up no random number. For the
        // others a draw of 0 to 59 out of 0 to 99 means a trade.
        if (m_universe.Stocks()[index].suspended || m_random.Below(100) >= kTradePercent) {
            continue;
        }
        m_series[index].Trade(m_random, time);
        const INT64 stockId = m_universe.Stocks()[index].id;
        for (int kind : m_book.KindsOf(stockId)) {
            if (MovesWithTrades(kind)) {
                updates.emplace_back(stockId, kind);
            }
        }
        if (const std::vector<PushRegistration>* registered = m_book.PushesOfStock(stockId)) {
            for (const PushRegistration& push : *registered) {
                if (push.pushType != SUB_NONE) {
                    // Copied, because the callbacks are made after the lock is released, when the
                    // registrations may already have changed.
                    pushes.push_back(push);
                }
            }
        }
    }
}

void SimMarket::BeginDayLocked(Session& session, int day) {
    session.day = day;
    session.second = 0;
    for (std::size_t index : m_stocksOfMarket[static_cast<std::size_t>(session.market)]) {
        m_series[index].BeginDay(day);
    }
}

void SimMarket::EnterMinuteLocked(const Session& session, int minute) {
    for (std::size_t index : m_stocksOfMarket[static_cast<std::size_t>(session.market)]) {
        m_series[index].EnterMinute(minute);
    }
}

void SimMarket::RunHeartbeat() {
    // A copy taken under the lock, so listeners may open or close connections while the loop runs.
    // All connections of one beat get the same stamp.
    std::set<SOCKET> connections = KnownConnections();
    const INT64 stamp = TimeStamp();
    ScheduleHeartbeat();
    if (MarketListener* listener = m_listener.load()) {
        for (SOCKET socket : connections) {
            listener->OnHeartbeat(socket, stamp);
        }
    }
}

void SimMarket::RunStateChange() {
    std::vector<StateChange> changes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int market = kFirstMarket; market <= kLastMarket; ++market) {
            Session& session = m_sessions[static_cast<std::size_t>(market)];
            const bool lunch = TradingCalendar::HasLunchBreak(market);
            const std::size_t cycle = lunch ? kCycleWithLunch.size() : kCycleWithoutLunch.size();
            // With a lunch break the steps run 0, 1, 2, 3, 0, which is open, lunch, open, closed,
            // open; without one they alternate between 0 and 1.
            session.cycleStep = static_cast<int>((static_cast<std::size_t>(session.cycleStep) + 1) % cycle);
            const int next = lunch ? kCycleWithLunch[static_cast<std::size_t>(session.cycleStep)]
                                   : kCycleWithoutLunch[static_cast<std::size_t>(session.cycleStep)];
            // The old state has to be noted before the next line replaces it. The listener is told
            // after all markets have changed, so a callback that reads another market sees its new
            // state.
            changes.push_back({market, session.state, next});
            session.state = next;
            // Only a marker is set here; the clock of the session moves with the first tick after
            // reopening. Until then TradingDayOf still gives the day just closed.
            if (next == MARKET_LUNCH_BREAK) {
                session.minuteDue = TradingCalendar::AfternoonStart(market);
            } else if (next == MARKET_CLOSED) {
                session.newDayDue = true;
            }
            // The host reloads a market's data when its state changes: it must be pulled again.
            for (std::size_t index : m_stocksOfMarket[static_cast<std::size_t>(market)]) {
                const INT64 stockId = m_universe.Stocks()[index].id;
                m_rtReady.erase(stockId);
                for (const KLineKind& kind : kKLineKinds) {
                    m_klReady.erase({stockId, kind.klType});
                }
            }
        }
    }
    ScheduleStateChange();
    if (MarketListener* listener = m_listener.load()) {
        for (const StateChange& change : changes) {
            listener->OnMarketStateChanged(change.market, change.oldState, change.newState);
        }
    }
}

int SimMarket::NextCookieLocked() {
    // Starts again at 1 after the largest int, which avoids overflow and keeps 0 free as the sign
    // of a refused request.
    m_lastCookie = m_lastCookie == std::numeric_limits<int>::max() ? 1 : m_lastCookie + 1;
    return m_lastCookie;
}

// Shared by the intraday and K-line pulls, whose callers have checked the stock and type. Silent
// pulls still get a cookie but no task, so the data never becomes ready.
int SimMarket::SchedulePull(PullKind kind, INT64 stockId, int klType) {
    int cookie = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cookie = NextCookieLocked();
    }
    if (!m_options.silentPulls) {
        After(m_options.answerMs, [this, kind, stockId, klType, cookie] {
            // Tested when the answer falls due, not when the pull is requested, so a hold also
            // catches pulls already under way. Plate lists, snapshots and time-point queries do
            // not pass through here and are not held.
            if (m_pullsHeld) {
                m_heldPullAnswers.push_back(
                    [this, kind, stockId, klType, cookie] { AnswerPull(kind, stockId, klType, cookie); });
            } else {
                AnswerPull(kind, stockId, klType, cookie);
            }
        });
    }
    return cookie;
}

void SimMarket::AnswerPull(PullKind kind, INT64 stockId, int klType, int cookie) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (kind == PullKind::RTData) {
            m_rtReady.insert(stockId);
        } else {
            m_klReady.insert({stockId, klType});
        }
    }
    // The data is marked ready before the callback and the lock is released by then, so the
    // listener can read it, or request more, from inside the call.
    if (MarketListener* listener = m_listener.load()) {
        listener->OnPullAnswered(kind, cookie, 0);
    }
}

void SimMarket::HoldPullAnswers() {
    m_pullsHeld = true;
}

void SimMarket::ReleasePullAnswers() {
    m_pullsHeld = false;
    std::vector<std::function<void()>> held;
    // The list is emptied first, so that a listener that holds pulls again during these calls
    // cannot change the vector being walked.
    held.swap(m_heldPullAnswers);
    for (const std::function<void()>& answer : held) answer();
}

int SimMarket::RequestKLPoints(KLPointsQuery query) {
    int cookie = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cookie = NextCookieLocked();
    }
    if (!m_options.silentPulls) {
        After(m_options.answerMs, [this, cookie, query = std::move(query)] {
            // The lock is not held here, since BarsAtPoints takes it through BarsOf for each
            // stock.
            std::vector<HistoryBar> bars = BarsAtPoints(query);
            if (MarketListener* listener = m_listener.load()) {
                listener->OnKLPointsAnswered(cookie, bars);
            }
        });
    }
    return cookie;
}

std::vector<HistoryBar> SimMarket::BarsAtPoints(const KLPointsQuery& query) const {
    std::vector<HistoryBar> answer;
    // Returning early also protects the division by the number of points below.
    if (query.points.empty()) {
        return answer;
    }
    std::size_t stocks = query.stockIds.size();
    if (query.maxCount > 0) {
        // Rounds down to whole stocks: a limit of 10 with 3 points gives 3 stocks and 9 items, and
        // a limit below the number of points gives none.
        stocks = std::min(stocks, static_cast<std::size_t>(query.maxCount) / query.points.size());
    }
    const int kind = KLineKindIndex(query.klType);
    for (std::size_t s = 0; s < stocks; ++s) {
        const SimStock* stock = m_universe.FindById(query.stockIds[s]);
        const std::vector<BarRecord> bars = BarsOf(query.stockIds[s], query.klType, query.rehabType);
        for (const std::wstring& point : query.points) {
            // An unknown stock still yields one item per point, with kind -1 and market 0, so the
            // answer keeps its fixed layout of all points of the first stock, then of the next.
            answer.push_back(BarAtPoint(bars, stock == nullptr ? -1 : kind,
                                        stock == nullptr ? 0 : stock->market, point, query.noDataMode));
        }
    }
    return answer;
}

std::optional<HistoryPage> SimMarket::HistoryKLinesOf(INT64 stockId, int klType, int rehabType,
                                                      const std::wstring* start, const std::wstring* end,
                                                      int maxCount) const {
    const SimStock* stock = m_universe.FindById(stockId);
    if (stock == nullptr || KLineKindIndex(klType) < 0 || rehabType < REHAB_NONE ||
        rehabType > REHAB_BACKWARD) {
        return std::nullopt;
    }
    std::optional<TimeRange> range = RangeOfTexts(stock->market, start, end);
    if (!range) {
        return std::nullopt;
    }
    return PageOf(BarsOf(stockId, klType, rehabType), *range, maxCount);
}

int SimMarket::TradingDayOf(int market) const {
    if (market < kFirstMarket || market > kLastMarket) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sessions[static_cast<std::size_t>(market)].day;
}

std::optional<ExRightRecord> SimMarket::ExRightOf(INT64 stockId) const {
    // Unadjusted day bars are used, since an adjusted close would already contain the factor
    // applied below.
    const int dayKind = KLineKindIndex(kDayKLType);
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    if (series == nullptr) {
        return std::nullopt;
    }
    ExRightRecord record;
    record.stockId = stockId;
    record.day = series->ExRightDay();
    record.forwardFactor = series->ForwardFactorThousandths();
    const std::int32_t exRightTime =
        TradingCalendar::MinuteTime(m_universe.FindById(stockId)->market, record.day, 0);
    // Each bar before the ex-right day overwrites the one before it, so with bars in time order
    // the last close ahead of that day remains. Without such a bar the record keeps its initial
    // value.
    for (const BarRecord& bar : series->Bars(dayKind, REHAB_NONE)) {
        if (bar.time < exRightTime) {
            record.closeBefore = bar.close;
        }
    }
    // The factor is in thousandths: a close of 10000 with a factor of 950 leaves 9500 and gives a
    // dividend of 500.
    record.dividendPerShare = record.closeBefore - record.closeBefore * record.forwardFactor / 1000;
    return record;
}

int SimMarket::RequestRTData(INT64 stockId) {
    if (m_universe.FindById(stockId) == nullptr) {
        return 0;
    }
    return SchedulePull(PullKind::RTData, stockId, 0);
}

int SimMarket::RequestKLData(INT64 stockId, int klType) {
    if (m_universe.FindById(stockId) == nullptr || KLineKindIndex(klType) < 0) {
        return 0;
    }
    return SchedulePull(PullKind::KLData, stockId, klType);
}

bool SimMarket::IsRTDataReady(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rtReady.count(stockId) != 0;
}

bool SimMarket::IsKLDataReady(INT64 stockId, int klType) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_klReady.count({stockId, klType}) != 0;
}

SnapshotRecord SimMarket::SnapshotOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    if (series == nullptr) {
        SnapshotRecord unknown;
        unknown.stockId = stockId;
        return unknown;
    }
    const SimStock& stock = *m_universe.FindById(stockId);
    const SimStock* owner = m_universe.FindById(stock.ownerId);
    // Both prices are read under the same lock, so no trade falls between the stock's and its
    // owner's. A stock without a known owner gets an owner price of 0.
    const std::int32_t ownerPrice = owner == nullptr ? 0 : SeriesOfLocked(owner->id)->Quote().price;
    return SnapshotFor(stock, *series, owner, ownerPrice, m_universe.Seed());
}

int SimMarket::RequestSnapshot(std::vector<INT64> stockIds) {
    int cookie = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cookie = NextCookieLocked();
        // Entered under the same lock that issues the cookie, before the answer is queued, so the
        // answer and a cancellation both find it.
        m_snapshotsAsked.insert(cookie);
    }
    if (!m_options.silentPulls) {
        After(m_options.answerMs,
              [this, cookie, stockIds = std::move(stockIds)] { AnswerSnapshot(cookie, stockIds); });
    }
    return cookie;
}

void SimMarket::AnswerSnapshot(int cookie, const std::vector<INT64>& stockIds) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Whoever erases the cookie first wins. Once the answer has passed this point, a
        // cancellation no longer stops the callback.
        if (m_snapshotsAsked.erase(cookie) == 0) {
            return;  // cancelled
        }
    }
    // The lock has to be free again here because SnapshotOf takes it for each stock. Records
    // follow the order of the request, repeated IDs included.
    std::vector<SnapshotRecord> records;
    records.reserve(stockIds.size());
    for (INT64 stockId : stockIds) {
        records.push_back(SnapshotOf(stockId));
    }
    if (MarketListener* listener = m_listener.load()) {
        listener->OnSnapshotAnswered(cookie, records);
    }
}

void SimMarket::CancelSnapshot(int cookie) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_snapshotsAsked.erase(cookie);
}

std::optional<BatchBasicRecord> SimMarket::BatchBasicOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    if (series == nullptr || m_options.silentPulls || !m_book.IsSubscribed(stockId, SUB_BASIC_PRICE)) {
        return std::nullopt;
    }
    return BatchBasicFor(*m_universe.FindById(stockId), *series, m_universe.Seed());
}

std::vector<BrokerEntry> SimMarket::BrokerQueueOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr
               ? std::vector<BrokerEntry>()
               : BrokerQueueFor(*m_universe.FindById(stockId), series->Gears(), m_universe.Seed());
}

// The meaning of groupId depends on the kind: a set whose plates are wanted, or a plate whose
// members are wanted. Other kinds give null. The pointer leads into the plate book, so PlateListOf
// hands out a copy.
const std::vector<INT64>* SimMarket::PlateListLocked(PullKind kind, INT64 groupId) const {
    if (kind == PullKind::PlatesetIDs) {
        return m_plates.PlatesOf(groupId);
    }
    const SimPlate* plate = kind == PullKind::PlateSubIDs ? m_plates.FindById(groupId) : nullptr;
    return plate == nullptr ? nullptr : &plate->members;
}

std::optional<std::vector<INT64>> SimMarket::PlateListOf(PullKind kind, INT64 groupId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::vector<INT64>* list = PlateListLocked(kind, groupId);
    // A list that does not exist and one not fetched yet look the same to the caller; only the
    // result of a fetch tells them apart.
    if (list == nullptr || m_plateListsReady.count({kind, groupId}) == 0) {
        return std::nullopt;
    }
    return *list;
}

int SimMarket::RequestPlateList(PullKind kind, INT64 groupId) {
    int cookie = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        cookie = NextCookieLocked();
    }
    if (!m_options.silentPulls) {
        After(m_options.answerMs, [this, kind, groupId, cookie] {
            // Whether the list exists is decided when the answer falls due, so an unknown group
            // also gets a cookie, unlike the stock pulls, which refuse with 0.
            int result = PULL_NOT_FOUND;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (PlateListLocked(kind, groupId) != nullptr) {
                    m_plateListsReady.insert({kind, groupId});
                    result = PULL_DONE;
                }
            }
            if (MarketListener* listener = m_listener.load()) {
                listener->OnPullAnswered(kind, cookie, result);
            }
        });
    }
    return cookie;
}

std::optional<QuoteRecord> SimMarket::QuoteOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr ? std::nullopt : std::optional<QuoteRecord>(series->Quote());
}

std::optional<GearBook> SimMarket::GearsOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr ? std::nullopt : std::optional<GearBook>(series->Gears());
}

std::vector<TickRecord> SimMarket::TicksOf(INT64 stockId, std::int64_t afterSequence, int maxCount) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr ? std::vector<TickRecord>() : series->TicksAfter(afterSequence, maxCount);
}

std::vector<MinuteRecord> SimMarket::MinutesOf(INT64 stockId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr ? std::vector<MinuteRecord>() : series->Minutes();
}

std::vector<BarRecord> SimMarket::BarsOf(INT64 stockId, int klType, int rehabType) const {
    const int kind = KLineKindIndex(klType);
    // Checked before the lock is taken, as it needs no market state. The test relies on the
    // adjustment constants forming one range from REHAB_NONE to REHAB_BACKWARD.
    if (kind < 0 || rehabType < REHAB_NONE || rehabType > REHAB_BACKWARD) {
        return {};
    }
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    return series == nullptr ? std::vector<BarRecord>() : series->Bars(kind, rehabType);
}

std::optional<BarTail> SimMarket::BarsChangedSince(INT64 stockId, int klType, int rehabType,
                                                   const BarMark& seen) const {
    const int kind = KLineKindIndex(klType);
    if (kind < 0 || rehabType < REHAB_NONE || rehabType > REHAB_BACKWARD) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    const StockSeries* series = SeriesOfLocked(stockId);
    if (series == nullptr) {
        return std::nullopt;
    }
    return series->BarsChangedSince(kind, rehabType, seen);
}

int SimMarket::StateOf(int market) const {
    if (market < kFirstMarket || market > kLastMarket) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sessions[static_cast<std::size_t>(market)].state;
}

INT64 SimMarket::TimeStamp() const {
    // Whole seconds only: at 12999 ms the clock adds 12. No lock is needed, as nothing that m_lock
    // guards is read.
    return kEpochUnixSeconds + m_clock.NowMs() / 1000;
}

std::uint64_t SimMarket::TicksRun() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ticksRun;
}

SubscribeResult SimMarket::Subscribe(SOCKET socket, INT64 stockId, int kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Subscribing and unsubscribing both pass the market clock's time, so the minimum age of a
    // subscription is measured on that clock and a test can step past it.
    return m_book.Subscribe(socket, stockId, kind, m_clock.NowMs());
}

SubscribeResult SimMarket::Unsubscribe(SOCKET socket, INT64 stockId, int kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_book.Unsubscribe(socket, stockId, kind, m_clock.NowMs());
}

bool SimMarket::IsSubscribed(INT64 stockId, int kind) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_book.IsSubscribed(stockId, kind);
}

std::vector<SubscriptionRecord> SimMarket::SubscriptionsOf(SOCKET socket) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_book.SubscriptionsOf(socket);
}

void SimMarket::SetPush(SOCKET socket, INT64 stockId, int pushType, bool drop) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_book.SetPush(socket, stockId, pushType, drop);
}

std::vector<PushRegistration> SimMarket::PushesOf(SOCKET socket) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_book.PushesOf(socket);
}

void SimMarket::ConnectionClosed(SOCKET socket) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_book.ConnectionClosed(socket);
}

std::set<SOCKET> SimMarket::KnownConnections() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_book.KnownConnections();
}

}  // namespace hostsim
