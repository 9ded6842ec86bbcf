/*
 * Looks a stock up by market and code, then takes bid and ask from the front level of its gear
 * book and the last price from its quote. An unknown stock, or one lacking either record, yields
 * no prices at all.
 */
#include "hostsim/services/MarketPriceSource.h"

namespace hostsim {

std::optional<MarketQuote> MarketPriceSource::QuoteOf(int market, const std::wstring& code) const {
    const SimStock* stock = m_market.Universe().FindByCode(market, code);
    if (stock == nullptr) {
        return std::nullopt;
    }
    std::optional<QuoteRecord> quote = m_market.QuoteOf(stock->id);
    const std::optional<GearBook> gears = m_market.GearsOf(stock->id);
    if (!quote || !gears) {
        return std::nullopt;
    }
    MarketQuote prices;
    prices.bid = gears->front().buyPrice;
    prices.ask = gears->front().sellPrice;
    prices.last = quote->price;
    return prices;
}

}  // namespace hostsim
