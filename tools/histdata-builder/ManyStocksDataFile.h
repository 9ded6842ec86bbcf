#pragma once
// Data files that hold many stocks of one stock file, for the parse's cost as the stocks grow: each stock
// (of markets 1-3, in a shuffled order) gets a bar in one group, an earlier bar in a second group, and in
// a third group some stocks get a newer version of the first bar and some a stale version of the second.
// K-line bars are day bars; ex-right events are keyed by their ex date.

#include <cstdint>
#include <vector>

#include "pluginpb/Kline.pb.h"
#include "pluginpb/exright.pb.h"

namespace histbuild {

// The groups of such a data file, in file order (BuildKLineDataFile and BuildExRightDataFile frame them).
std::vector<APKline::KlineGroup> MakeManyStocksKLineGroups(int stocks, uint32_t seed);
std::vector<ExRightGroup> MakeManyStocksExRightGroups(int stocks, uint32_t seed);

}  // namespace histbuild
