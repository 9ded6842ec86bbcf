#pragma once
// Turning the host's floating-point values into the API's integers: scaled, rounded and kept inside the
// target type, so that a value the host got wrong never overflows a conversion. Any thread.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

// value cut toward zero, saturated at the bounds of T; NaN gives 0.
template <std::integral T>
T SaturateCast(double value) {
    if (std::isnan(value)) return 0;
    constexpr T kLowest = std::numeric_limits<T>::min();
    constexpr T kHighest = std::numeric_limits<T>::max();
    if (value <= static_cast<double>(kLowest)) return kLowest;
    // The highest int64 rounds up to 2^63 as a double, so >= also catches values just past it.
    if (value >= static_cast<double>(kHighest)) return kHighest;
    return static_cast<T>(value);
}

// value × factor rounded to the nearest integer, halves away from zero, saturated at the bounds of T.
template <std::integral T>
T RoundScaled(double value, double factor) {
    return SaturateCast<T>(std::round(value * factor));
}

// second / first of two unsigned host values, in hundred-thousandths, cut toward zero and saturated at the
// bounds of T; 0 when first is 0. Integer arithmetic: no double drift (29 / 100 gives 29000).
template <std::integral T>
T RatioScaled(std::uint32_t first, std::uint32_t second) {
    if (first == 0) return 0;
    const std::uint64_t scaled = static_cast<std::uint64_t>(second) * 100000U / first;
    return scaled > static_cast<std::uint64_t>(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                                              : static_cast<T>(scaled);
}

// value × factor cut toward zero after a nudge of one part in 10^9 away from zero, so that a value the
// double cannot hold exactly (0.29 × 100000 = 28999.999...) is not cut one below; saturated at T's bounds.
template <std::integral T>
T CutScaled(double value, double factor) {
    constexpr double kNudge = 1e-9;
    const double scaled = value * factor;
    return SaturateCast<T>(scaled + scaled * kNudge);
}
