#pragma once
// Milliseconds since an arbitrary start, as a 32-bit count that wraps about every 49.7 days.
// Compare two counts only by their unsigned difference.
#include <cstdint>
#include <functional>

namespace platform {

std::uint32_t GetTickCount();

// Replaces the clock for the whole process until ResetTickSourceForTest.
void SetTickSourceForTest(std::function<std::uint32_t()> source);
void ResetTickSourceForTest();

}  // namespace platform
