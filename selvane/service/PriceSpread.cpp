/*
 * Rounds a price up to a multiple of the host's step, then takes one step off for mode 2.
 */
#include "selvane/service/PriceSpread.h"

#include <cstdint>
#include <limits>

#include "selvane/hostapi/IHostQuoteData.h"

namespace {

constexpr int kRoundUp = 1;
constexpr int kRoundDown = 2;
constexpr int kSpreadAtPrice = 1;

}  // namespace

unsigned AdjustPriceBySpread(unsigned price, int mode, INT64 stockId, IHostQuoteData* quoteData) {
    if ((mode != kRoundUp && mode != kRoundDown) || quoteData == nullptr || price == 0) return price;
    int spread = quoteData->GetPriceSpread(stockId, static_cast<int>(price), kSpreadAtPrice);
    if (spread <= 0) return price;
    std::uint64_t step = static_cast<std::uint64_t>(spread);
    // With a step of 50, 10230 gives 10250 up and 10200 down.
    std::uint64_t up = (std::uint64_t{price} + step - 1) / step * step;
    // Without the first test, mode 2 would move an aligned price a whole step lower.
    if (up == price || up > std::numeric_limits<unsigned>::max()) return price;
    return static_cast<unsigned>(mode == kRoundUp ? up : up - step);
}
