#pragma once
// Writes data files as the history-data program reads them: a 2-byte word, a big-endian group count,
// then each group as a big-endian length and its bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "pluginpb/Kline.pb.h"
#include "pluginpb/exright.pb.h"

namespace histbuild {

// declaredCount is written as given, so tests can declare more or fewer groups than follow.
std::string FrameDataFile(const std::vector<std::string>& groups, int32_t declaredCount, uint16_t word = 0);
// Raw group length field followed by whatever bytes are given (for lengths that lie).
void AppendGroupFrame(std::string& file, int32_t length, const std::string& bytes);

std::string BuildKLineDataFile(const std::vector<APKline::KlineGroup>& groups);
std::string BuildExRightDataFile(const std::vector<ExRightGroup>& groups);

}  // namespace histbuild
