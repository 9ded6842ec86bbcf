// The broker's 64-bit money arithmetic at the ends of its range: checked forms give nothing past them,
// clamped forms the end the true result lies beyond.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "hostsim/broker/Money.h"

namespace {

using hostsim::CheckedProduct;
using hostsim::CheckedSum;
using hostsim::ClampedDifference;
using hostsim::ClampedProduct;
using hostsim::ClampedShare;
using hostsim::ClampedSum;

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

// Where checked has a value, clamped is the same number; they part only when the true result does
// not fit.
struct PairCase {
    const char* name;
    std::int64_t a;
    std::int64_t b;
    std::optional<std::int64_t> checked;
    std::int64_t clamped;
};

// In the wrapping row 850 * 21702051851423002 is 18446744073709551700, which is 84 past 2^64. The
// wrapped result is small and positive, so a test of its sign would not notice the overflow. The
// least value times -1 is 2^63, one more than kMost.
const PairCase kProducts[] = {
    {"a cost that fits", 850, 10, 8500, 8500},
    {"the top exactly", kMost, 1, kMost, kMost},
    {"nothing of the most", 0, kMost, 0, 0},
    {"the most shares at 0.850", 850, kMost, std::nullopt, kMost},
    {"a cost that wraps round to 0.084 unchecked", 850, 21702051851423002, std::nullopt, kMost},
    {"a negative past the bottom", -2, kMost, std::nullopt, kLeast},
    {"two negatives past the top", kLeast, -1, std::nullopt, kMost},
};

const PairCase kSums[] = {
    {"amounts that fit", 259509000, 850, 259509850, 259509850},
    {"past the top", kMost, 1, std::nullopt, kMost},
    {"past the bottom", kLeast, -1, std::nullopt, kLeast},
    {"the two ends", kMost, kLeast, -1, -1},
};

// The checked forms are tried with their arguments both ways round, so an overflow test that looks
// at one operand only would show up.
TEST(BrokerMoney, ProductsAndSumsPastSixtyFourBitsAreNothingCheckedAndTheirEndClamped) {
    for (const PairCase& c : kProducts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckedProduct(c.a, c.b), c.checked);
        EXPECT_EQ(CheckedProduct(c.b, c.a), c.checked);
        EXPECT_EQ(ClampedProduct(c.a, c.b), c.clamped);
    }
    for (const PairCase& c : kSums) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckedSum(c.a, c.b), c.checked);
        EXPECT_EQ(CheckedSum(c.b, c.a), c.checked);
        EXPECT_EQ(ClampedSum(c.a, c.b), c.clamped);
    }
}

// 0 less the least value is 2^63, one past the top. It cannot be had by negating the second amount
// and adding, as that negation does not fit either. The checked column is not read for these rows.
const PairCase kDifferences[] = {
    {"amounts that fit", 5, 7, -2, -2},
    {"past the top", kMost, -1, std::nullopt, kMost},
    {"past the bottom", kLeast, 1, std::nullopt, kLeast},
    {"nothing less the least", 0, kLeast, std::nullopt, kMost},
};

TEST(BrokerMoney, DifferencesPastSixtyFourBitsAreClampedToTheirEnd) {
    for (const PairCase& c : kDifferences) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampedDifference(c.a, c.b), c.clamped);
    }
}

struct ShareCase {
    const char* name;
    std::int64_t value;
    std::int64_t part;
    std::int64_t whole;
    std::int64_t share;
};

// The share is value * part / whole: 300000 * 100 / 300 is 100000, and -7 * 1 / 2 is -3.5, cut to
// -3. In the second row the product needs about 126 bits though the quotient fits. A whole of 0
// gives 0 and no division.
const ShareCase kShares[] = {
    {"a third of a cost", 300000, 100, 300, 100000},
    {"a share whose product is past 64 bits", kMost, kMost - 1, kMost, kMost - 1},
    {"rounded toward 0", -7, 1, 2, -3},
    {"of no whole", 300000, 100, 0, 0},
    {"a quotient past the top", kMost, 2, 1, kMost},
};

TEST(BrokerMoney, AShareIsExactWhereItsProductIsNotAndClampedWhereItIsPastTheEnds) {
    for (const ShareCase& c : kShares) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampedShare(c.value, c.part, c.whole), c.share);
    }
}

}  // namespace
