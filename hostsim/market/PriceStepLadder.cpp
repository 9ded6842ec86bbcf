/*
 * Finds a price step by walking a market's rungs upward until a bound lies above the price, so
 * each ladder must list its bounds in rising order.
 */
#include "hostsim/market/PriceStepLadder.h"

#include <limits>

namespace hostsim {

namespace {
constexpr long long kTop = std::numeric_limits<long long>::max();
}

PriceStepLadder::PriceStepLadder()
    : m_hk{{250, 1},      {500, 5},       {10000, 10},     {20000, 20},     {100000, 50}, {200000, 100},
           {500000, 200}, {1000000, 500}, {2000000, 1000}, {5000000, 2000}, {kTop, 5000}},
      m_us{{1000, 1}, {kTop, 10}},
      m_cn{{kTop, 10}} {}

const std::vector<PriceStepLadder::Rung>& PriceStepLadder::RungsOf(int market) const {
    switch (market) {
        case 1:
        case 5:
        case 6:
            return m_hk;
        case 2:
            return m_us;
        case 3:
        case 4:
            return m_cn;
        default:
            return m_none;
    }
}

int PriceStepLadder::StepAt(int market, int price) const {
    for (const Rung& rung : RungsOf(market)) {
        // The bound is exclusive: in market 1 a price of 249 has step 1, while 250 moves on to the
        // next rung and has step 5.
        if (price < rung.below) {
            return rung.step;
        }
    }
    return 0;
}

}  // namespace hostsim
