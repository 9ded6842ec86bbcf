#pragma once
// What the simulated market holds per stock, in its own terms (the host services turn these into the
// host's records). Prices are thousandths of the currency unit, times are Unix seconds, turnover is in
// currency units.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

namespace hostsim {

// Subscription kinds, numbered as the host's API numbers them.
enum SubKind : int {
    SUB_BASIC_PRICE = 1,
    SUB_GEAR_PRICE = 2,
    SUB_NONE = 3,
    SUB_TICKER = 4,
    SUB_RT_DATA = 5,
    SUB_KL_FIRST = 6,
    SUB_KL_LAST = 13,
    SUB_BROKER_QUEUE = 14,
};

// Market states as this host numbers them.
enum MarketState : int {
    MARKET_OPEN = 1,
    MARKET_LUNCH_BREAK = 2,
    MARKET_CLOSED = 3,
};

// Tick directions as this host numbers them.
enum TickDirection : int {
    TICK_BUY = 1,      // the price rose: a buyer took the offer
    TICK_SELL = 2,     // the price fell: a seller hit the bid
    TICK_NEUTRAL = 3,  // the price stayed
};

inline constexpr int kRecordValid = 1;  // status of every intraday minute and bar
inline constexpr int kGearLevels = 10;

struct QuoteRecord {
    std::int32_t open = 0;
    std::int32_t lastClose = 0;
    std::int32_t price = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int64_t volume = 0;
    std::int64_t turnover = 0;
    std::int32_t time = 0;  // last trade, or the day's open before the first one
    std::int32_t lotSize = 0;

    bool operator==(const QuoteRecord&) const = default;
};

struct GearLevel {
    std::int32_t buyPrice = 0;
    std::int32_t sellPrice = 0;
    std::int64_t buyVolume = 0;
    std::int64_t sellVolume = 0;
    std::int32_t buyOrders = 0;
    std::int32_t sellOrders = 0;

    bool operator==(const GearLevel&) const = default;
};

using GearBook = std::array<GearLevel, kGearLevels>;  // best level first

struct TickRecord {
    std::int32_t price = 0;
    std::int32_t time = 0;
    std::int32_t direction = TICK_NEUTRAL;
    std::int64_t sequence = 0;  // rises by one per trade of the stock, from 1
    std::int64_t volume = 0;
    std::int64_t turnover = 0;

    bool operator==(const TickRecord&) const = default;
};

// One minute of the trading day.
struct MinuteRecord {
    std::int32_t status = kRecordValid;
    std::int32_t time = 0;        // start of the minute
    std::int32_t openedMins = 0;  // trading minutes before this one on the day
    std::int32_t price = 0;       // last price in the minute
    std::int32_t lastClose = 0;
    std::int32_t averagePrice = 0;  // of the day so far
    std::int64_t volume = 0;
    std::int64_t turnover = 0;

    bool operator==(const MinuteRecord&) const = default;
};

struct BarRecord {
    std::int32_t status = kRecordValid;
    std::int32_t time = 0;  // the bar's first trading minute
    std::int64_t open = 0;
    std::int64_t close = 0;
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int32_t peRatio = 0;       // thousandths
    std::int32_t turnoverRate = 0;  // hundred-thousandths of the shares in issue
    std::int64_t volume = 0;
    std::int64_t turnover = 0;

    bool operator==(const BarRecord&) const = default;
};

// Where a reader of one K-line series stands: bar n is the n-th bar the series ever had (its history
// first), the window holds the bars [first, end), and the series had made `changes` changes when read.
struct BarMark {
    std::uint64_t changes = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;  // 0: nothing read yet
};

// The bars of a series from place `from` to the end of its window, with the series' mark. Only the newest
// bar of a series changes (with every trade); the others stay as they were until they leave the window.
struct BarTail {
    BarMark mark;
    std::uint64_t from = 0;
    std::vector<BarRecord> bars;
};

// A bar as the history store hands it out: a bar of the market's series with its change against the bar
// before it, or, for a time point without a bar, an invalid item that only carries the point's time.
struct HistoryBar {
    bool valid = true;
    BarRecord bar;
    std::int32_t changeRate = 0;  // hundred-thousandths of the previous bar's close

    bool operator==(const HistoryBar&) const = default;
};

// The one ex-right event of a stock: a cash dividend paid out of its price on its ex-right day.
struct ExRightRecord {
    INT64 stockId = 0;
    int day = 0;                        // first trading day without the dividend
    int forwardFactor = 1000;           // thousandths: prices before the day times this
    std::int64_t closeBefore = 0;       // unadjusted close of the last day bar before it
    std::int64_t dividendPerShare = 0;  // thousandths: closeBefore less its adjusted value

    bool operator==(const ExRightRecord&) const = default;
};

struct SubscriptionRecord {
    SOCKET socket = 0;
    INT64 stockId = 0;
    int kind = 0;

    bool operator==(const SubscriptionRecord&) const = default;
};

struct PushRegistration {
    SOCKET socket = 0;
    INT64 stockId = 0;
    int pushType = 0;

    bool operator==(const PushRegistration&) const = default;
};

}  // namespace hostsim
