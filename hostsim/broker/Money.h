#pragma once
// Money and quantities of the simulated broker (thousandths and shares in 64 bits), multiplied and added
// only through these: a client may send any quantity, and a result past 64 bits must never wrap round into a
// small or negative amount. The checked forms give nothing when the result does not fit (a cost that large
// is more than any account can pay); the clamped forms give the nearest amount that fits, for the figures
// the broker reports. Pure functions; any thread.
#include <cstdint>
#include <optional>

namespace hostsim {

std::optional<std::int64_t> CheckedProduct(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> CheckedSum(std::int64_t a, std::int64_t b);

std::int64_t ClampedProduct(std::int64_t a, std::int64_t b);
std::int64_t ClampedSum(std::int64_t a, std::int64_t b);
std::int64_t ClampedDifference(std::int64_t a, std::int64_t b);

// value × part / whole without an intermediate overflow (rounded toward 0, clamped); 0 when whole is 0.
std::int64_t ClampedShare(std::int64_t value, std::int64_t part, std::int64_t whole);

}  // namespace hostsim
