/*
 * Keeps the push positions per connection and stock: Lookup hands out a reference into the nested
 * map, and KLineTimeOf a pointer into that entry, so writes through either change the remembered
 * state.
 */
#include "selvane/quote/PushedStates.h"

#include <algorithm>
#include <iterator>

#include "selvane/quote/HostItems.h"

namespace {

// The order of the remembered K-line times by StockSubType.
constexpr int kKLineKinds[] = {11, 7, 8, 9, 10, 6, 12, 13};
constexpr int kUnknownMarket = 0;
constexpr std::int32_t kListEnds[] = {0, 4, 5, 7};

}  // namespace

std::uint32_t* KLineTimeOf(PushStockState& state, int stockSubType) {
    // The slot is the kind's position in the table: 11 gives slot 0, 6 gives slot 5.
    for (std::size_t index = 0; index < std::size(kKLineKinds); ++index) {
        if (kKLineKinds[index] == stockSubType) return &state.lastKLineTimes[index];
    }
    return nullptr;
}

bool EndsPushList(std::int32_t status) {
    return std::find(std::begin(kListEnds), std::end(kListEnds), status) != std::end(kListEnds);
}

PushStockState& CPushedStates::Lookup(SOCKET socket, INT64 stockId) {
    return m_states[socket][stockId];
}

void CPushedStates::ResetMarketState(IHostQuoteData& quoteData, int market) {
    for (auto& [socket, stocks] : m_states) {
        // References Lookup gave to erased entries dangle afterwards.
        std::erase_if(stocks, [&](const auto& entry) {
            return DescribeStock(quoteData, entry.first, kUnknownMarket).market == market;
        });
    }
}
