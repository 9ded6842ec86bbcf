#include "hostsim/services/MarketPriceSource.h"

namespace hostsim {

std::optional<MarketQuote> MarketPriceSource::QuoteOf(int market, const std::wstring& code) const {
    const SimStock* stock = m_market.Universe().FindByCode(market, code);
    if (stock == nullptr) {
        return std::nullopt;
    }
    std::optional<QuoteRecord> quote = m_market.QuoteOf(stock->id);
    std::vector<GearLevel> gears = m_market.GearsOf(stock->id);
    if (!quote || gears.empty()) {
        return std::nullopt;
    }
    MarketQuote prices;
    prices.bid = gears[0].buyPrice;
    prices.ask = gears[0].sellPrice;
    prices.last = quote->price;
    return prices;
}

}  // namespace hostsim
