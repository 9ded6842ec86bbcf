#pragma once
// The K-line types of the simulated market, with the subscription kind that carries each and its period.
#include <array>

namespace hostsim {

enum class BarPeriod { Minutes, Day, Week, Month };

struct KLineKind {
    int klType;
    int subKind;
    BarPeriod period;
    int minutes;  // length of a Minutes bar in trading minutes
};

inline constexpr std::array<KLineKind, 8> kKLineKinds = {{
    {1, 11, BarPeriod::Minutes, 1},
    {2, 6, BarPeriod::Day, 0},
    {3, 12, BarPeriod::Week, 0},
    {4, 13, BarPeriod::Month, 0},
    {6, 7, BarPeriod::Minutes, 5},
    {7, 8, BarPeriod::Minutes, 15},
    {8, 9, BarPeriod::Minutes, 30},
    {9, 10, BarPeriod::Minutes, 60},
}};

// Price adjustments of K-lines, as this host numbers them.
enum RehabType : int { REHAB_NONE = 0, REHAB_FORWARD = 1, REHAB_BACKWARD = 2 };

// Index into kKLineKinds, or -1 for a K-line type the market does not have.
inline int KLineKindIndex(int klType) {
    for (std::size_t i = 0; i < kKLineKinds.size(); ++i) {
        if (kKLineKinds[i].klType == klType) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

inline int KLineKindIndexOfSub(int subKind) {
    for (std::size_t i = 0; i < kKLineKinds.size(); ++i) {
        if (kKLineKinds[i].subKind == subKind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace hostsim
