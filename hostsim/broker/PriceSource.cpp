/*
 * Answers with the market's quote when there is one, else builds a quote from the stock's
 * reference price.
 */
#include "hostsim/broker/PriceSource.h"

namespace hostsim {

FallbackPrices::FallbackPrices(const StockUniverse& universe, const BrokerPriceSource* market)
    : m_universe(universe), m_market(market) {}

std::optional<MarketQuote> FallbackPrices::QuoteOf(int market, const std::wstring& code) const {
    if (m_market != nullptr) {
        if (std::optional<MarketQuote> quote = m_market->QuoteOf(market, code)) {
            return quote;
        }
    }
    const SimStock* stock = m_universe.FindByCode(market, code);
    if (stock == nullptr) {
        return std::nullopt;
    }
    const PriceStepLadder& ladder = m_universe.Ladder();
    std::int64_t reference = stock->referencePrice;
    int step = ladder.StepAt(market, stock->referencePrice);
    MarketQuote quote;
    // Integer division drops the part step: 10070 at step 50 gives 201 × 50 = 10050. Without a
    // positive step the division is skipped.
    quote.last = step > 0 ? reference / step * step : reference;
    quote.bid = quote.last;
    quote.ask = quote.last + ladder.StepAt(market, static_cast<int>(quote.last));
    return quote;
}

}  // namespace hostsim
