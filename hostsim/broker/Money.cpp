#include "hostsim/broker/Money.h"

#include <limits>

namespace hostsim {

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

// The end of the range a result past it lies beyond: the sign of the true result decides.
std::int64_t Bound(bool negative) {
    return negative ? kLeast : kMost;
}

}  // namespace

std::optional<std::int64_t> CheckedProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

std::optional<std::int64_t> CheckedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

std::int64_t ClampedProduct(std::int64_t a, std::int64_t b) {
    return CheckedProduct(a, b).value_or(Bound((a < 0) != (b < 0)));
}

std::int64_t ClampedSum(std::int64_t a, std::int64_t b) {
    // Only two numbers of one sign overflow, toward that sign.
    return CheckedSum(a, b).value_or(Bound(a < 0));
}

std::int64_t ClampedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return Bound(a < 0);
    }
    return difference;
}

std::int64_t ClampedShare(std::int64_t value, std::int64_t part, std::int64_t whole) {
    if (whole == 0) {
        return 0;
    }
    // Two 64-bit factors always fit in 128 bits; only the quotient can still be out of range.
    const __int128 share = static_cast<__int128>(value) * part / whole;
    if (share > kMost) {
        return kMost;
    }
    return share < kLeast ? kLeast : static_cast<std::int64_t>(share);
}

}  // namespace hostsim
