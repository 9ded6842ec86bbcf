#pragma once
// Where the simulated broker reads the prices it fills against. The host wires the simulated market's best
// bid and ask in (BrokerPriceSource); FallbackPrices asks it first and, for a stock it does not quote (yet),
// takes the universe's base price. The broker calls these with its own lock held, from any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "hostsim/market/StockUniverse.h"

namespace hostsim {

struct MarketQuote {
    std::int64_t bid = 0;   // best bid; 0 = none
    std::int64_t ask = 0;   // best ask; 0 = none
    std::int64_t last = 0;  // the price positions are valued at
};

class BrokerPriceSource {
public:
    virtual std::optional<MarketQuote> QuoteOf(int market, const std::wstring& code) const = 0;

protected:
    ~BrokerPriceSource() = default;
};

class FallbackPrices : public BrokerPriceSource {
public:
    // market may be null: then every quote is the universe's.
    FallbackPrices(const StockUniverse& universe, const BrokerPriceSource* market);

    // The market's quote; else the universe's: last = the reference price moved down onto its step,
    // bid = last, ask = one step above. Nothing for a stock the universe does not have.
    std::optional<MarketQuote> QuoteOf(int market, const std::wstring& code) const override;

private:
    const StockUniverse& m_universe;
    const BrokerPriceSource* m_market;
};

}  // namespace hostsim
