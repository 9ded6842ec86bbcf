/*
 * Runs one stock's market forward and answers reads of it. The constructor fixes the reference
 * price and company numbers, then opens the first day through BeginDay, which enters minute 0 and
 * opens a bar of each kind. After that EnterMinute adds minutes and bars, and Trade updates the
 * quote, the ticks, the newest minute and the newest bar of each kind before it draws the book
 * again. Trade writes to the last minute and last bars, so a day must have begun before it. Bar
 * reads join a history drawn on demand with the live bars and adjust only the copies they return.
 */
#include "hostsim/market/StockSeries.h"

#include <algorithm>
#include <limits>

#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

namespace {

constexpr int kFloorSteps = 10;  // no price goes below ten of the smallest steps
constexpr int kTradeSteps = 2;   // a trade moves the price by at most this many steps
constexpr int kMaxTradeLots = 40;
constexpr int kMaxBookLots = 200;
constexpr int kMaxBookOrders = 30;
constexpr std::int64_t kSharesPerLot = 2000000;
// Far from its reference the price is pulled back, so that a long run stays near it.
constexpr std::int64_t kLowPullPercent = 70;
constexpr std::int64_t kHighPullPercent = 130;

// How far a history bar of each period moves, in steps, and how many lots it trades.
int HistorySteps(const KLineKind& kind) {
    switch (kind.period) {
        case BarPeriod::Minutes:
            // At least 1 even for the shortest bars: 1 minute gives 1, 15 minutes give 4, 60
            // minutes give 13.
            return 1 + kind.minutes / 5;
        case BarPeriod::Day:
            return 15;
        case BarPeriod::Week:
            return 35;
        case BarPeriod::Month:
            return 70;
    }
    return 1;
}

int HistoryLots(const KLineKind& kind) {
    switch (kind.period) {
        case BarPeriod::Minutes:
            // An upper bound for the draw, growing with the bar's length: a 5 minute bar trades up
            // to 100 lots.
            return 20 * kind.minutes;
        case BarPeriod::Day:
            return 5000;
        case BarPeriod::Week:
            return 25000;
        case BarPeriod::Month:
            return 100000;
    }
    return 1;
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Adding half the divisor rounds to nearest for positive prices: 10005 * 950 / 1000 is 9504.75 and
// gives 9505.
std::int64_t Scale(std::int64_t price, std::int64_t num, std::int64_t den) {
    return (price * num + den / 2) / den;
}

}  // namespace

// The stock and the ladder are kept by reference, so both must outlive the series. The draws from
// the local generator run in a fixed order: earnings, forward factor, first book.
StockSeries::StockSeries(const SimStock& stock, const PriceStepLadder& ladder, int firstDay,
                         std::uint64_t seed)
    : m_stock(stock), m_ladder(ladder), m_firstDay(firstDay), m_seed(seed) {
    SeededRandom random(SeededRandom::StreamSeed(seed, static_cast<std::uint64_t>(stock.id)));
    std::int32_t reference = std::max(stock.referencePrice, Floor());
    // Snapped down to a multiple of the step, 10013 with step 5 becoming 10010, because Move
    // counts whole steps up to the rung bounds.
    m_reference = reference - reference % Step(reference, true);
    // Puts the P/E at the reference price at roughly 8 to 40. The minimum of 1 matters because
    // FillRatios divides by it.
    m_earningsPerShare = std::max(1, m_reference / random.Between(8, 40));
    // A lot of 100 gives 200000000 shares. A lot size of 0 counts as 1, since FillRatios divides
    // by the result.
    m_sharesInIssue = std::max(1, stock.lotSize) * kSharesPerLot;
    m_exRightDay = firstDay;
    for (int i = 0; i < kExRightDaysBack; ++i) {
        m_exRightDay = TradingCalendar::PreviousTradingDay(m_exRightDay);
    }
    m_forwardFactor = random.Between(900, 990);
    m_barKeys.fill(-1);  // the first day opens a bar of every kind
    // Must be set before BeginDay, which takes the last close, the day's prices and the first bars
    // from it.
    m_quote.price = m_reference;
    m_quote.lotSize = stock.lotSize;
    BeginDay(firstDay);
    DrawBook(random);
}

// Looking down, the ladder is asked about the price one lower, so a price standing on a rung bound
// takes the step of the rung beneath it. The result is at least 1, as callers divide by it.
std::int32_t StockSeries::Step(std::int32_t price, bool up) const {
    int step = m_ladder.StepAt(m_stock.market, up ? price : std::max(1, price - 1));
    return std::max(1, step);
}

std::int32_t StockSeries::Floor() const {
    return kFloorSteps * std::max(1, m_ladder.StepAt(m_stock.market, 1));
}

// Whole runs of steps within one rung of the ladder at a time: rung bounds are multiples of both steps.
std::int32_t StockSeries::Move(std::int32_t price, int steps) const {
    const std::vector<PriceStepLadder::Rung>& rungs = m_ladder.RungsOf(m_stock.market);
    const std::int32_t floor = Floor();
    // Each pass uses up the steps that fit in the current rung. With step 5 below 10000 and 10
    // above, four steps up from 9990 take two to reach 10000, then two more to 10020.
    while (steps != 0) {
        const bool up = steps > 0;
        const long long probe = up ? price : price - 1;
        long long lower = 0, upper = std::numeric_limits<std::int32_t>::max();
        // A price beyond the last rung keeps this step of 1 and the 32-bit maximum as its upper
        // bound.
        int step = 1;
        for (const PriceStepLadder::Rung& rung : rungs) {
            if (probe < rung.below) {
                upper = std::min<long long>(upper, rung.below);
                step = std::max(1, rung.step);
                break;
            }
            lower = rung.below;
        }
        long long room = up ? (upper - price) / step : (price - std::max<long long>(lower, floor)) / step;
        // Upwards at least one step is taken, so the walk goes on even when less than a whole step
        // is left before the bound. Downwards a run of 0 ends it.
        long long run = std::min<long long>(std::abs(steps), std::max<long long>(room, up ? 1 : 0));
        if (run == 0) {
            break;  // at the floor
        }
        price = static_cast<std::int32_t>(up ? price + run * step : price - run * step);
        steps += static_cast<int>(up ? -run : run);
    }
    return price;
}

// Keys are only compared for equality. A minute key packs day and slot: day 20000, minute 37 in 15
// minute bars gives 200000002. The factor must stay above the number of slots in a day, or two
// days could share a key.
std::int64_t StockSeries::PeriodKey(const KLineKind& kind, int day, int minute) const {
    switch (kind.period) {
        case BarPeriod::Minutes:
            return std::int64_t{day} * 10000 + minute / kind.minutes;
        case BarPeriod::Day:
            return day;
        case BarPeriod::Week:
            return TradingCalendar::WeekOf(day);
        case BarPeriod::Month:
            return TradingCalendar::MonthOf(day);
    }
    return day;
}

StockSeries::Period StockSeries::PreviousPeriod(const KLineKind& kind, Period period) const {
    switch (kind.period) {
        case BarPeriod::Minutes: {
            if (period.slot > 0) {
                return {period.day, period.slot - 1};
            }
            // Rounded up so that a short last bar counts: 330 minutes in 60 minute bars make 6
            // slots, and the newest is slot 5.
            int slots = (TradingCalendar::MinutesPerDay(m_stock.market) + kind.minutes - 1) / kind.minutes;
            return {TradingCalendar::PreviousTradingDay(period.day), slots - 1};
        }
        case BarPeriod::Day:
            return {TradingCalendar::PreviousTradingDay(period.day), 0};
        case BarPeriod::Week:
            return {TradingCalendar::FirstTradingDayOfWeek(TradingCalendar::WeekOf(period.day) - 1), 0};
        case BarPeriod::Month:
            return {TradingCalendar::FirstTradingDayOfMonth(TradingCalendar::MonthOf(period.day) - 1), 0};
    }
    return period;
}

// Slot 2 of a 15 minute kind starts at minute 30. Longer periods carry the first minute of their
// day, the same stamp that OpenBarsWhereNewPeriod gives live bars.
std::int32_t StockSeries::PeriodTime(const KLineKind& kind, Period period) const {
    int minute = kind.period == BarPeriod::Minutes ? period.slot * kind.minutes : 0;
    return TradingCalendar::MinuteTime(m_stock.market, period.day, minute);
}

// Call it again after a change of close or volume, as both ratios are stored in the bar. A close
// of 10000 on earnings of 500 gives 20000.
void StockSeries::FillRatios(BarRecord& bar) const {
    bar.peRatio = ClampToInt32(bar.close * 1000 / m_earningsPerShare);
    bar.turnoverRate = ClampToInt32(bar.volume * 100000 / m_sharesInIssue);
}

// Drawn backwards from the reference price, so the newest history bar closes where the first day opens.
std::vector<BarRecord> StockSeries::DrawHistory(int kindIndex) const {
    const KLineKind& kind = kKLineKinds[static_cast<std::size_t>(kindIndex)];
    // A stream for this stock and kind alone, so the history comes out the same however late it is
    // first read. The kinds are drawn apart: day bars do not add up to the week bar over them.
    SeededRandom random(SeededRandom::StreamSeed(m_seed, static_cast<std::uint64_t>(m_stock.id),
                                                 static_cast<std::uint64_t>(kind.klType)));
    const std::int32_t exRightTime = TradingCalendar::MinuteTime(m_stock.market, m_exRightDay, 0);
    const int steps = HistorySteps(kind);
    std::vector<BarRecord> bars(kHistoryBars);
    // Starts one period before the one holding the first day, which the live bars cover.
    Period period = PreviousPeriod(kind, {m_firstDay, 0});
    std::int32_t price = m_reference;
    for (int i = kHistoryBars - 1; i >= 0; --i) {
        const Period earlier = PreviousPeriod(kind, period);
        BarRecord& bar = bars[static_cast<std::size_t>(i)];
        bar.time = PeriodTime(kind, period);
        bar.close = price;
        // The open is drawn from the close, and further down it becomes the close of the bar
        // before, so neighbouring bars join without a gap except at the ex-right day.
        std::int32_t open = Move(price, random.Between(-steps, steps));
        bar.open = open;
        bar.high = Move(std::max(open, price), random.Between(0, steps / 2 + 1));
        bar.low = Move(std::min(open, price), -random.Between(0, steps / 2 + 1));
        bar.volume = std::int64_t{random.Between(1, HistoryLots(kind))} * m_stock.lotSize;
        bar.turnover = bar.volume * ((bar.open + bar.close) / 2) / 1000;
        FillRatios(bar);
        price = open;
        // Before the ex-right day the dividend was still in the price.
        if (bar.time >= exRightTime && PeriodTime(kind, earlier) < exRightTime) {
            // Reached at most once, on the bar where the walk back crosses the ex-right day. With
            // factor 950 a price of 9500 becomes 10000, then drops to a whole step. It follows the
            // open's hand-over, so only earlier bars see the raised price.
            std::int32_t raised = static_cast<std::int32_t>(Scale(price, 1000, m_forwardFactor));
            price = std::max(Floor(), raised - raised % Step(raised, true));
        }
        period = earlier;
    }
    return bars;
}

// Resets the day's totals and minutes but keeps ticks, sequence numbers and bars, which run on
// across days. The resets come before EnterMinute, which reads the quote and the day and appends
// to the minutes.
void StockSeries::BeginDay(int day) {
    m_quote.lastClose = m_quote.price;
    m_quote.open = m_quote.high = m_quote.low = m_quote.price;
    m_quote.volume = 0;
    m_quote.turnover = 0;
    m_quote.time = TradingCalendar::MinuteTime(m_stock.market, day, 0);
    m_day = day;
    m_minutes.clear();
    EnterMinute(0);
}

// Appends without checking order, so minutes must come in rising order. The record starts with the
// last price and no volume, so a minute without trades still shows a price.
void StockSeries::EnterMinute(int minute) {
    m_minute = minute;
    MinuteRecord record;
    record.time = TradingCalendar::MinuteTime(m_stock.market, m_day, minute);
    record.openedMins = minute;
    record.price = m_quote.price;
    record.lastClose = m_quote.lastClose;
    record.averagePrice =
        m_quote.volume > 0 ? ClampToInt32(m_quote.turnover * 1000 / m_quote.volume) : m_quote.price;
    m_minutes.push_back(record);
    OpenBarsWhereNewPeriod();
}

void StockSeries::OpenBarsWhereNewPeriod() {
    for (std::size_t i = 0; i < kKLineKinds.size(); ++i) {
        const KLineKind& kind = kKLineKinds[i];
        std::int64_t key = PeriodKey(kind, m_day, m_minute);
        // The same key means the period is still running and its bar stays open.
        if (key == m_barKeys[i]) {
            continue;
        }
        m_barKeys[i] = key;
        BarRecord bar;
        int minute = kind.period == BarPeriod::Minutes ? m_minute / kind.minutes * kind.minutes : 0;
        bar.time = TradingCalendar::MinuteTime(m_stock.market, m_day, minute);
        // Flat at the last price until the first trade replaces it.
        bar.open = bar.close = bar.high = bar.low = m_quote.price;
        FillRatios(bar);
        m_bars[i].push_back(bar);
        ++m_changes;
        if (m_bars[i].size() > kMaxBars) {
            m_bars[i].pop_front();
            // Counting the dropped bars keeps each remaining bar's place number unchanged, which
            // readers' marks rely on.
            ++m_barsDropped[i];
        }
    }
}

void StockSeries::Trade(SeededRandom& random, std::int32_t time) {
    const std::int32_t before = m_quote.price;
    int steps = random.Between(-kTradeSteps, kTradeSteps);
    // Outside 70 to 130 percent of the reference only the direction is forced: with reference
    // 10000, a draw of -2 at 6990 becomes +2. A draw of 0 still leaves the price alone.
    if (std::int64_t{before} * 100 < std::int64_t{m_reference} * kLowPullPercent) {
        steps = std::abs(steps);
    } else if (std::int64_t{before} * 100 > std::int64_t{m_reference} * kHighPullPercent) {
        steps = -std::abs(steps);
    }
    const std::int32_t price = Move(before, steps);
    const std::int64_t volume = std::int64_t{random.Between(1, kMaxTradeLots)} * m_stock.lotSize;
    // Thousandths become whole currency units, and the rest is cut off: 200 shares at 10050 give
    // 2010.
    const std::int64_t turnover = volume * price / 1000;

    TickRecord tick;
    tick.price = price;
    tick.time = time;
    tick.direction = price > before ? TICK_BUY : (price < before ? TICK_SELL : TICK_NEUTRAL);
    // Numbers start at 1 and rise by one, so TicksAfter with 0 leaves none of the kept ticks out
    // by sequence.
    tick.sequence = ++m_lastSequence;
    tick.volume = volume;
    tick.turnover = turnover;
    m_ticks.push_back(tick);
    if (m_ticks.size() > kMaxTicks) {
        m_ticks.pop_front();
    }

    // No volume yet means the prices are only carried over from the day before, so the first trade
    // sets them anew. This must run before the volume is added.
    if (m_quote.volume == 0) {
        m_quote.open = m_quote.high = m_quote.low = price;
    }
    m_quote.price = price;
    m_quote.high = std::max(m_quote.high, price);
    m_quote.low = std::min(m_quote.low, price);
    m_quote.volume += volume;
    m_quote.turnover += turnover;
    m_quote.time = time;

    MinuteRecord& minute = m_minutes.back();
    minute.price = price;
    minute.volume += volume;
    minute.turnover += turnover;
    // The day's average and not the minute's, so it needs the quote totals updated above. Turnover
    // 8040 over 800 shares gives 10050.
    minute.averagePrice = ClampToInt32(m_quote.turnover * 1000 / m_quote.volume);

    ++m_changes;
    for (std::deque<BarRecord>& bars : m_bars) {
        BarRecord& bar = bars.back();
        // As with the quote, the first trade replaces the flat opening values, and the test must
        // precede adding the volume.
        if (bar.volume == 0) {
            bar.open = bar.high = bar.low = price;
        }
        bar.close = price;
        bar.high = std::max<std::int64_t>(bar.high, price);
        bar.low = std::min<std::int64_t>(bar.low, price);
        bar.volume += volume;
        bar.turnover += turnover;
        FillRatios(bar);
    }
    // Last, because the book is built around the new price.
    DrawBook(random);
}

void StockSeries::DrawBook(SeededRandom& random) {
    std::int32_t bid = m_quote.price;
    std::int32_t ask = m_quote.price;
    for (int level = 0; level < kGearLevels; ++level) {
        GearLevel& gear = m_gears[static_cast<std::size_t>(level)];
        // The best bid is the last price itself and the best ask one step above. Each further bid
        // goes a step down; one that would pass the floor becomes 0 and stays 0, leaving the
        // deeper buy levels empty.
        if (level > 0 && bid > 0) {
            bid = bid - Step(bid, false) >= Floor() ? bid - Step(bid, false) : 0;
        }
        ask += Step(ask, true);
        gear.buyPrice = bid;
        gear.sellPrice = ask;
        // An empty buy level makes no draw, so near the floor a book uses fewer random numbers.
        gear.buyVolume = bid > 0 ? std::int64_t{random.Between(1, kMaxBookLots)} * m_stock.lotSize : 0;
        gear.sellVolume = std::int64_t{random.Between(1, kMaxBookLots)} * m_stock.lotSize;
        gear.buyOrders = bid > 0 ? random.Between(1, kMaxBookOrders) : 0;
        gear.sellOrders = random.Between(1, kMaxBookOrders);
    }
}

std::vector<TickRecord> StockSeries::TicksAfter(std::int64_t afterSequence, int maxCount) const {
    std::vector<TickRecord> found;
    // Sequences rise along the deque, so the walk from the newest can stop at the first old one.
    // With ticks 1 to 10, after 4 and at most 3, the result is 8, 9, 10; 5 to 7 are skipped.
    for (auto tick = m_ticks.rbegin(); tick != m_ticks.rend() && tick->sequence > afterSequence &&
                                       static_cast<int>(found.size()) < maxCount;
         ++tick) {
        found.push_back(*tick);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

// Place n: history[n] while n is within the history, then the bars since the first day, of which the oldest
// were dropped. The window is the last kMaxBars places.
BarTail StockSeries::BarsFrom(int kind, int rehabType, std::uint64_t from) const {
    std::vector<BarRecord>& history = m_history[static_cast<std::size_t>(kind)];
    // Empty means not drawn yet. This const read fills the cache, so reads need the caller's lock
    // as well.
    if (history.empty()) {
        history = DrawHistory(kind);
    }
    const std::deque<BarRecord>& live = m_bars[static_cast<std::size_t>(kind)];
    const std::uint64_t liveFirst = history.size() + m_barsDropped[static_cast<std::size_t>(kind)];
    BarTail tail;
    tail.mark.changes = m_changes;
    tail.mark.end = liveFirst + live.size();
    // With 120 history and 950 live bars the end is 1070 and the window starts at 70. Once bars
    // have been dropped the live ones alone fill the window, so no dropped place is read.
    tail.mark.first = tail.mark.end - std::min<std::uint64_t>(tail.mark.end, kMaxBars);
    tail.from = std::max(from, tail.mark.first);
    // The inner minimum keeps the unsigned difference from wrapping when the start lies past the
    // end; the result is then empty.
    tail.bars.reserve(tail.mark.end - std::min(tail.from, tail.mark.end));
    for (std::uint64_t place = tail.from; place < tail.mark.end; ++place) {
        tail.bars.push_back(place < liveFirst ? history[place] : live[place - liveFirst]);
    }
    if (rehabType != REHAB_NONE) {
        const std::int32_t exRightTime = TradingCalendar::MinuteTime(m_stock.market, m_exRightDay, 0);
        for (BarRecord& bar : tail.bars) {
            Adjust(bar, rehabType, exRightTime);
        }
    }
    return tail;
}

BarTail StockSeries::BarsChangedSince(int kind, int rehabType, const BarMark& seen) const {
    if (seen.end > 0 && seen.changes == m_changes) {
        return BarTail{seen, seen.end, {}};
    }
    // The reader's newest bar is sent again because trades may have changed it since: an end of
    // 1070 reads from place 1069.
    return BarsFrom(kind, rehabType, seen.end > 0 ? seen.end - 1 : 0);
}

// With factor 950, forward turns 10000 before the ex-right day into 9500, and backward turns 9500
// from that day on into 10000. Only the four prices change; volume, turnover and ratios stay as
// traded, and the results need not lie on a price step.
void StockSeries::Adjust(BarRecord& bar, int rehabType, std::int32_t exRightTime) const {
    const bool before = bar.time < exRightTime;
    std::int64_t num = 0, den = 0;
    if (rehabType == REHAB_FORWARD && before) {
        num = m_forwardFactor;
        den = 1000;
    } else if (rehabType == REHAB_BACKWARD && !before) {
        num = 1000;
        den = m_forwardFactor;
    } else {
        return;
    }
    bar.open = Scale(bar.open, num, den);
    bar.close = Scale(bar.close, num, den);
    bar.high = Scale(bar.high, num, den);
    bar.low = Scale(bar.low, num, den);
}

}  // namespace hostsim
