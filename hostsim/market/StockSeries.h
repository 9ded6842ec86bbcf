#pragma once
// The moving data of one stock: quote, order book, ticks, the day's minutes and K-lines of every type,
// with a history of bars before the first trading day drawn from the stock's own random stream. SimMarket
// owns one per stock and calls it under its lock; the series itself is not thread-safe.
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "hostsim/market/KLineKinds.h"
#include "hostsim/market/MarketRecords.h"
#include "hostsim/market/PriceStepLadder.h"
#include "hostsim/market/SeededRandom.h"
#include "hostsim/market/SimStock.h"

namespace hostsim {

class StockSeries {
public:
    static constexpr int kHistoryBars = 120;  // bars of every type before the first trading day
    static constexpr std::size_t kMaxBars = 1000;
    static constexpr std::size_t kMaxTicks = 1000;
    static constexpr int kExRightDaysBack = 10;  // trading days before the first day

    StockSeries(const SimStock& stock, const PriceStepLadder& ladder, int firstDay, std::uint64_t seed);

    // A new trading day begins at its first minute: the last price becomes the last close.
    void BeginDay(int day);
    // The session moves on to a later minute of the same day.
    void EnterMinute(int minute);
    // One trade at the given time, drawn from random; the book is drawn again around the new price.
    void Trade(SeededRandom& random, std::int32_t time);

    const QuoteRecord& Quote() const { return m_quote; }
    const std::array<GearLevel, kGearLevels>& Gears() const { return m_gears; }
    // The newest maxCount ticks whose sequence is above afterSequence, oldest first.
    std::vector<TickRecord> TicksAfter(std::int64_t afterSequence, int maxCount) const;
    const std::vector<MinuteRecord>& Minutes() const { return m_minutes; }
    // Bars of kKLineKinds[kind] in the given adjustment, oldest first: the history, then the bars since the
    // first trading day, at most kMaxBars. The history is drawn on the first read of its kind.
    std::vector<BarRecord> Bars(int kind, int rehabType) const { return BarsFrom(kind, rehabType, 0).bars; }
    // The same bars from place `from` on (from the window's first when that is later).
    BarTail BarsFrom(int kind, int rehabType, std::uint64_t from) const;
    // What changed since a reader stood at seen: the bars from its newest one on (all of the window when it
    // has none or is behind the window), none when nothing changed since.
    BarTail BarsChangedSince(int kind, int rehabType, const BarMark& seen) const;
    // First trading day traded without the dividend; prices before it are adjusted by num / 1000.
    int ExRightDay() const { return m_exRightDay; }
    int ForwardFactorThousandths() const { return m_forwardFactor; }
    // The company behind the stock, as its bars' ratios see it.
    std::int32_t EarningsPerShare() const { return m_earningsPerShare; }
    std::int64_t SharesInIssue() const { return m_sharesInIssue; }

private:
    struct Period {
        int day;
        int slot;  // bar of the day for minute bars, else 0
    };

    std::int32_t Step(std::int32_t price, bool up) const;
    std::int32_t Move(std::int32_t price, int steps) const;
    std::int32_t Floor() const;
    std::int64_t PeriodKey(const KLineKind& kind, int day, int minute) const;
    Period PreviousPeriod(const KLineKind& kind, Period period) const;
    std::int32_t PeriodTime(const KLineKind& kind, Period period) const;
    std::vector<BarRecord> DrawHistory(int kind) const;
    void DrawBook(SeededRandom& random);
    void OpenBarsWhereNewPeriod();
    void FillRatios(BarRecord& bar) const;
    void Adjust(BarRecord& bar, int rehabType, std::int32_t exRightTime) const;

    const SimStock& m_stock;
    const PriceStepLadder& m_ladder;
    const int m_firstDay;
    const std::uint64_t m_seed;
    int m_day = 0;
    int m_minute = 0;
    std::int32_t m_reference = 0;
    std::int32_t m_earningsPerShare = 1;
    std::int64_t m_sharesInIssue = 1;
    int m_exRightDay = 0;
    int m_forwardFactor = 1000;
    QuoteRecord m_quote;
    std::array<GearLevel, kGearLevels> m_gears{};
    std::deque<TickRecord> m_ticks;
    std::int64_t m_lastSequence = 0;
    std::vector<MinuteRecord> m_minutes;
    std::array<std::deque<BarRecord>, kKLineKinds.size()> m_bars;   // since the first trading day
    std::array<std::uint64_t, kKLineKinds.size()> m_barsDropped{};  // from the front of m_bars
    std::uint64_t m_changes = 0;  // trades and bars opened: the bars of every kind stay while it stays
    mutable std::array<std::vector<BarRecord>, kKLineKinds.size()> m_history;
    std::array<std::int64_t, kKLineKinds.size()> m_barKeys{};
};

}  // namespace hostsim
