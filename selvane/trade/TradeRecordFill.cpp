/*
 * Scales a host double into an int32 field, saturating instead of overflowing.
 */
#include "selvane/trade/TradeRecordFill.h"

#include <cmath>
#include <limits>

std::int32_t ScaleToInt32(double value, double factor) {
    const double scaled = std::round(value * factor);
    if (std::isnan(scaled)) return 0;
    if (scaled <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    // 3000000.0 at factor 1000 gives 3e9, whose cast would be undefined; it becomes 2147483647.
    if (scaled >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled);
}
