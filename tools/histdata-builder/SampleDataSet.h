#pragma once
// A small deterministic data set: day and 5-minute K-lines and ex-right events of a few stocks
// of markets 1 (HK), 2 (US) and 3 (CN).

#include <cstdint>
#include <string>

#include "tools/histdata-builder/DataSet.h"

namespace histbuild {

struct SampleOptions {
    uint32_t seed = 1;
    std::string updateTime = "20261215080000";
    int barsPerFile = 20;
};

CDataSet MakeSampleDataSet(const SampleOptions& options);

}  // namespace histbuild
