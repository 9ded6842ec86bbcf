#pragma once
// Snapshots and batch-basic records of the simulated market: what a stock's series holds now, with the
// company figures (shares, earnings, book value) and warrant terms that a snapshot adds. Figures that do
// not move are drawn from the stock's own random stream, so every read gives the same ones. Pure
// functions; SimMarket calls them under its lock.
#include <cstdint>

#include "hostsim/market/SimStock.h"
#include "hostsim/market/StockSeries.h"

namespace hostsim {

inline constexpr int kWarrantCall = 1;  // warrant types as this host numbers them
inline constexpr int kListed = 1;       // listing status of every stock of the universe

// Money and prices in thousandths of the currency unit; "ratio" fields in thousandths, "rate" and
// street-ratio and premium fields in hundred-thousandths; times in Unix seconds.
struct SnapshotRecord {
    INT64 stockId = 0;
    bool known = false;  // false: a stock the universe does not have, every other field 0
    int stockType = 0;
    std::int32_t price = 0;
    std::int32_t lastClose = 0;
    std::int32_t open = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t updateTime = 0;
    bool suspended = false;
    int listingStatus = 0;
    std::int32_t listingTime = 0;
    std::int64_t volume = 0;
    std::int64_t turnover = 0;
    std::int32_t turnoverRate = 0;
    int lotSize = 0;

    bool equity = false;
    std::int64_t issuedShares = 0;
    std::int64_t outstandingShares = 0;
    std::int64_t netAssetValue = 0;
    std::int64_t netProfit = 0;
    std::int32_t earningsPerShare = 0;
    std::int32_t netAssetPerShare = 0;
    std::int32_t earningsYieldRatio = 0;  // thousandths of a percent
    std::int32_t peRatio = 0;
    std::int32_t pbRatio = 0;

    bool warrant = false;
    int conversionRatio = 0;
    int warrantType = 0;
    std::int32_t strikePrice = 0;
    std::int32_t maturityTime = 0;
    std::int32_t lastTradeTime = 0;
    INT64 ownerId = 0;
    std::int32_t recoveryPrice = 0;
    std::int64_t streetVolume = 0;
    std::int64_t issueVolume = 0;
    std::int32_t streetRatio = 0;
    std::int32_t delta = 0;              // thousandths
    std::int32_t impliedVolatility = 0;  // thousandths of a percent
    std::int32_t premium = 0;

    bool operator==(const SnapshotRecord&) const = default;
};

// Turnover in currency units, as the basic price has it.
struct BatchBasicRecord {
    QuoteRecord quote;
    std::int32_t amplitude = 0;     // (high - low) / last close, hundred-thousandths
    std::int32_t turnoverRate = 0;  // hundred-thousandths of the shares in issue
    bool suspended = false;
    std::int32_t listingTime = 0;

    bool operator==(const BatchBasicRecord&) const = default;
};

// owner and ownerPrice: a warrant's underlying and its price now (null and 0 for other stocks).
SnapshotRecord SnapshotFor(const SimStock& stock, const StockSeries& series, const SimStock* owner,
                           std::int32_t ownerPrice, std::uint64_t seed);
BatchBasicRecord BatchBasicFor(const SimStock& stock, const StockSeries& series, std::uint64_t seed);

}  // namespace hostsim
