/*
 * Joins two sources into one record per stock: the moving quote and share count held by its
 * StockSeries, and fixed figures that DrawFigures draws afresh from the seed on each call.
 * SnapshotFor copies the quote first, then adds a company block for equities or a warrant block
 * for warrants, both of which work from the price already in the record. BatchBasicFor takes its
 * listing time and turnover rate the same way, so the two records agree. Nothing is cached: equal
 * reads rest on the same seed, stock id and order of draws.
 */
#include "hostsim/market/Snapshots.h"

#include <algorithm>
#include <array>
#include <limits>

#include "hostsim/market/ReferenceData.h"
#include "hostsim/market/SeededRandom.h"
#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

namespace {

constexpr std::uint64_t kFigureStream = 0x66696775;  // the company figures' own random stream
constexpr std::int64_t kHundredThousand = 100000;
constexpr std::array<int, 3> kConversionRatios = {1, 10, 100};
constexpr int kLastTradeDaysBeforeMaturity = 4;

// Ratios are worked out in 64 bits and saturate here, where a plain cast could wrap to a wrong
// sign.
std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t PerHundredThousand(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0 : ClampToInt32(part * kHundredThousand / whole);
}

int TradingDayFrom(int day) {
    return TradingCalendar::IsTradingDay(day) ? day : TradingCalendar::NextTradingDay(day);
}

// What does not move: drawn in the same order on every read.
struct Figures {
    std::int32_t listingTime = 0;
    std::int64_t outstandingPercent = 0;
    std::int32_t netAssetPerShare = 0;
    int conversionRatio = 0;
    std::int32_t strikePercent = 0;
    std::int32_t maturityTime = 0;
    std::int32_t lastTradeTime = 0;
    std::int64_t issueVolume = 0;
    std::int64_t streetPercent = 0;
    std::int32_t delta = 0;
    std::int32_t impliedVolatility = 0;
};

// Each draw advances the generator, so a draw added, removed or moved changes the figures after
// it. The set is drawn whole for any stock type, which keeps the order independent of the type.
// The listing time comes from ReferenceData and uses no draw.
Figures DrawFigures(const SimStock& stock, std::uint64_t seed) {
    SeededRandom random(SeededRandom::StreamSeed(seed, kFigureStream, static_cast<std::uint64_t>(stock.id)));
    Figures figures;
    figures.listingTime =
        TradingCalendar::MinuteTime(stock.market, ReferenceData::ListingDayOf(seed, stock.id), 0);
    figures.outstandingPercent = random.Between(55, 95);
    // The division truncates first: 12345 with a draw of 45 gives 123 * 45 = 5535. A price below
    // 100 gives 0, which is raised to 1.
    figures.netAssetPerShare = std::max(1, stock.referencePrice / 100 * random.Between(20, 90));
    figures.conversionRatio = kConversionRatios[random.Below(kConversionRatios.size())];
    figures.strikePercent = random.Between(105, 125);
    // The offset counts closed days too, so the sum may fall on one and is then moved forward.
    int maturityDay = TradingDayFrom(TradingCalendar::kFirstDay + random.Between(120, 400));
    figures.maturityTime = TradingCalendar::MinuteTime(stock.market, maturityDay, 0);
    int lastTradeDay = maturityDay;
    for (int i = 0; i < kLastTradeDaysBeforeMaturity; ++i) {
        lastTradeDay = TradingCalendar::PreviousTradingDay(lastTradeDay);
    }
    figures.lastTradeTime = TradingCalendar::MinuteTime(stock.market, lastTradeDay, 0);
    figures.issueVolume = std::int64_t{random.Between(50, 500)} * 1000000;
    figures.streetPercent = random.Between(5, 60);
    figures.delta = random.Between(300, 800);
    figures.impliedVolatility = random.Between(20000, 60000);
    return figures;
}

void FillEquity(SnapshotRecord& record, const StockSeries& series, const Figures& figures) {
    record.equity = true;
    record.issuedShares = series.SharesInIssue();
    record.outstandingShares = record.issuedShares * figures.outstandingPercent / 100;
    record.earningsPerShare = series.EarningsPerShare();
    record.netAssetPerShare = figures.netAssetPerShare;
    // Widened to 64 bits: 500 thousandths on 200000000 shares is already 100000000000.
    record.netProfit = std::int64_t{record.earningsPerShare} * record.issuedShares;
    record.netAssetValue = std::int64_t{record.netAssetPerShare} * record.issuedShares;
    const std::int64_t price = std::max(1, record.price);
    // Earnings of 500 at a price of 10000 yield 5000, or 5 percent, and the P/E below becomes
    // 20000, or 20 times.
    record.earningsYieldRatio =
        ClampToInt32(std::int64_t{record.earningsPerShare} * kHundredThousand / price);
    record.peRatio = ClampToInt32(price * 1000 / std::max(1, record.earningsPerShare));
    record.pbRatio = ClampToInt32(price * 1000 / std::max(1, record.netAssetPerShare));
}

void FillWarrant(SnapshotRecord& record, const SimStock* owner, std::int32_t ownerPrice,
                 const Figures& figures) {
    record.warrant = true;
    record.warrantType = kWarrantCall;
    record.conversionRatio = figures.conversionRatio;
    record.ownerId = owner == nullptr ? 0 : owner->id;
    const std::int64_t ownerReference = owner == nullptr ? 0 : owner->referencePrice;
    // Set from the owner's reference price and not its price now, so the strike stays put while
    // the market moves. Without an owner it is 0.
    record.strikePrice = ClampToInt32(ownerReference * figures.strikePercent / 100);
    record.maturityTime = figures.maturityTime;
    record.lastTradeTime = figures.lastTradeTime;
    record.issueVolume = figures.issueVolume;
    record.streetVolume = figures.issueVolume * figures.streetPercent / 100;
    record.streetRatio = PerHundredThousand(record.streetVolume, record.issueVolume);
    record.delta = figures.delta;
    record.impliedVolatility = figures.impliedVolatility;
    // What a share costs through the warrant over what it costs now.
    const std::int64_t throughWarrant =
        std::int64_t{record.strikePrice} + std::int64_t{record.price} * record.conversionRatio;
    // Strike 55000, price 200 and ratio 10 cost 57000; against an owner at 50000 that is 14000, or
    // 14 percent. It turns negative when the warrant route is cheaper, and is 0 for an owner price
    // of 0.
    record.premium = PerHundredThousand(throughWarrant - ownerPrice, ownerPrice);
}

}  // namespace

SnapshotRecord SnapshotFor(const SimStock& stock, const StockSeries& series, const SimStock* owner,
                           std::int32_t ownerPrice, std::uint64_t seed) {
    const QuoteRecord& quote = series.Quote();
    const Figures figures = DrawFigures(stock, seed);
    SnapshotRecord record;
    record.stockId = stock.id;
    record.known = true;
    record.stockType = stock.stockType;
    record.price = quote.price;
    record.lastClose = quote.lastClose;
    record.open = quote.open;
    record.high = quote.high;
    record.low = quote.low;
    record.updateTime = quote.time;
    record.suspended = stock.suspended;
    record.listingStatus = kListed;
    record.listingTime = figures.listingTime;
    record.volume = quote.volume;
    // The quote counts turnover in currency units, the snapshot in thousandths.
    record.turnover = quote.turnover * 1000;
    record.turnoverRate = PerHundredThousand(quote.volume, series.SharesInIssue());
    record.lotSize = quote.lotSize;
    // ETFs and plates get neither block, and both flags stay false.
    if (stock.stockType == SIM_STOCK_EQUITY) {
        FillEquity(record, series, figures);
    } else if (stock.stockType == SIM_STOCK_WARRANT) {
        FillWarrant(record, owner, ownerPrice, figures);
    }
    return record;
}

BatchBasicRecord BatchBasicFor(const SimStock& stock, const StockSeries& series, std::uint64_t seed) {
    BatchBasicRecord record;
    record.quote = series.Quote();
    record.amplitude =
        PerHundredThousand(std::int64_t{record.quote.high} - record.quote.low, record.quote.lastClose);
    record.turnoverRate = PerHundredThousand(record.quote.volume, series.SharesInIssue());
    record.suspended = stock.suspended;
    record.listingTime = DrawFigures(stock, seed).listingTime;
    return record;
}

}  // namespace hostsim
