// The limit on log lines of one kind, on a tick count the test sets: exact window edges, the count of lines
// left out, and a tick count that wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "selvane/frame/LogLineLimiter.h"
#include "support/FakeTickCount.h"

namespace {

// times lines asked for at start + atMs, each expected to get write and (when written) leftOut.
struct Admits {
    // For steps with write false, leftOut is not compared and its 0 means nothing.
    std::uint32_t atMs;
    int times;
    bool write;
    std::uint64_t leftOut;
};

struct LimiterCase {
    const char* name;
    std::uint32_t start;
    std::vector<Admits> steps;
};
void PrintTo(const LimiterCase& c, std::ostream* out) {
    *out << c.name;
}

class LogLineLimit : public testing::TestWithParam<LimiterCase> {};

TEST_P(LogLineLimit, LinesAreWrittenOrLeftOutAsTheWindowSays) {
    testsupport::FakeTickCount ticks;
    CLogLineLimiter limiter;
    const LimiterCase& c = GetParam();
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
        const Admits& admits = c.steps[step];
        // The sum is meant to wrap in 32 bits: 0xFFFFFE00 is 512 short of the wrap, so start +
        // 1000 gives tick 488. The tick stands still during a step, so all its lines fall in the
        // same millisecond.
        ticks.Set(c.start + admits.atMs);
        for (int i = 0; i < admits.times; ++i) {
            SCOPED_TRACE("step " + std::to_string(step) + " line " + std::to_string(i));
            const CLogLineLimiter::Verdict verdict = limiter.Admit();
            EXPECT_EQ(verdict.write, admits.write);
            if (admits.write) {
                EXPECT_EQ(verdict.leftOut, admits.leftOut);
            }
        }
    }
}

// At most 20 written lines may lie within 1000 ms, and each one frees its place exactly 1000 ms
// after it was written. In the sliding case, ten lines at 0 and ten at 600 fill the window; at
// 1000 the first ten places are free again and get used, so the lines at 1000 and 1599 are
// refused, and the one at 1600 is written with leftOut 2. Refused lines take no place: after seven
// refusals at 400, twenty lines still fit at 1000, and only the first of them carries the 7.
INSTANTIATE_TEST_SUITE_P(
    Windows, LogLineLimit,
    testing::Values(
        LimiterCase{"TwentyAtOnceAreWrittenTheTwentyFirstIsNot", 5000, {{0, 20, true, 0}, {0, 1, false, 0}}},
        LimiterCase{
            "OneMillisecondShortOfTheWindowIsStillRefused", 5000, {{0, 20, true, 0}, {999, 3, false, 0}}},
        LimiterCase{"TheNextLineWrittenCarriesTheCountLeftOutOnce",
                    5000,
                    {{0, 20, true, 0},
                     {400, 7, false, 0},
                     {1000, 1, true, 7},
                     {1000, 19, true, 0},
                     {1000, 2, false, 0},
                     {2000, 1, true, 2}}},
        LimiterCase{"TheWindowSlidesWithEachLineInsteadOfStartingAnew",
                    5000,
                    {{0, 10, true, 0},
                     {600, 10, true, 0},
                     {1000, 10, true, 0},
                     {1000, 1, false, 0},
                     {1599, 1, false, 0},
                     {1600, 1, true, 2}}},
        LimiterCase{"EachLineLeavesTheWindowAtItsOwnTime",
                    5000,
                    {{0, 1, true, 0},
                     {50, 1, true, 0},
                     {100, 1, true, 0},
                     {150, 17, true, 0},
                     {1000, 1, true, 0},
                     {1049, 1, false, 0},
                     {1050, 1, true, 1}}},
        LimiterCase{"TheTickCountWrappingAroundKeepsTheWindow",
                    0xFFFFFE00u,
                    {{0, 20, true, 0}, {999, 1, false, 0}, {1000, 1, true, 1}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
