#pragma once
// Turning the host's floating-point values into the API's integers: scaled, rounded and kept inside the
// target type, so that a value the host got wrong never overflows a conversion. Any thread.
#include <cmath>
#include <concepts>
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
