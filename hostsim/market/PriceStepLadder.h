#pragma once
// Price steps of the simulated exchanges: the step (thousandths) that applies at a price (thousandths).
#include <vector>

namespace hostsim {

class PriceStepLadder {
public:
    struct Rung {
        long long below;  // the rung applies to prices below this bound
        int step;
    };

    PriceStepLadder();

    // Markets 5 and 6 trade on the Hong Kong ladder; an unknown market has no step (0).
    int StepAt(int market, int price) const;
    const std::vector<Rung>& RungsOf(int market) const;

private:
    std::vector<Rung> m_hk;
    std::vector<Rung> m_us;
    std::vector<Rung> m_cn;
    std::vector<Rung> m_none;
};

}  // namespace hostsim
