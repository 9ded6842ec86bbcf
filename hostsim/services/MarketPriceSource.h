#pragma once
// The simulated market's best bid, best ask and last price, as the simulated broker fills against them.
// Called by the broker with its own lock held, from any thread; the market never calls the broker, so the
// market's lock is always taken second.
#include "hostsim/broker/PriceSource.h"
#include "hostsim/market/SimMarket.h"

namespace hostsim {

class MarketPriceSource : public BrokerPriceSource {
public:
    explicit MarketPriceSource(const SimMarket& market) : m_market(market) {}

    std::optional<MarketQuote> QuoteOf(int market, const std::wstring& code) const override;

private:
    const SimMarket& m_market;
};

}  // namespace hostsim
