// The limit on log lines per connection, on a tick count the test sets: exact window edges, the count of
// lines left out, connections apart, a dropped connection, and a tick count that wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "selvane/frame/LogLineLimiter.h"
#include "support/FakeTickCount.h"

namespace {

// times lines of s asked for at start + atMs, each expected to get write and (when written) leftOut.
struct Admits {
    std::uint32_t atMs;
    SOCKET s;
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
        ticks.Set(c.start + admits.atMs);
        for (int i = 0; i < admits.times; ++i) {
            SCOPED_TRACE("step " + std::to_string(step) + " line " + std::to_string(i));
            const CLogLineLimiter::Verdict verdict = limiter.Admit(admits.s);
            EXPECT_EQ(verdict.write, admits.write);
            if (admits.write) {
                EXPECT_EQ(verdict.leftOut, admits.leftOut);
            }
        }
    }
}

constexpr SOCKET kFirst = 1;
constexpr SOCKET kSecond = 2;

INSTANTIATE_TEST_SUITE_P(Windows, LogLineLimit,
                         testing::Values(LimiterCase{"TwentyAtOnceAreWrittenTheTwentyFirstIsNot",
                                                     5000,
                                                     {{0, kFirst, 20, true, 0}, {0, kFirst, 1, false, 0}}},
                                         LimiterCase{"OneMillisecondShortOfTheWindowIsStillRefused",
                                                     5000,
                                                     {{0, kFirst, 20, true, 0}, {999, kFirst, 3, false, 0}}},
                                         LimiterCase{"TheNextLineWrittenCarriesTheCountLeftOutOnce",
                                                     5000,
                                                     {{0, kFirst, 20, true, 0},
                                                      {400, kFirst, 7, false, 0},
                                                      {1000, kFirst, 1, true, 7},
                                                      {1000, kFirst, 19, true, 0},
                                                      {1000, kFirst, 2, false, 0},
                                                      {2000, kFirst, 1, true, 2}}},
                                         LimiterCase{"TheWindowSlidesWithEachLineInsteadOfStartingAnew",
                                                     5000,
                                                     {{0, kFirst, 10, true, 0},
                                                      {600, kFirst, 10, true, 0},
                                                      {1000, kFirst, 10, true, 0},
                                                      {1000, kFirst, 1, false, 0},
                                                      {1599, kFirst, 1, false, 0},
                                                      {1600, kFirst, 1, true, 2}}},
                                         LimiterCase{"EachLineLeavesTheWindowAtItsOwnTime",
                                                     5000,
                                                     {{0, kFirst, 1, true, 0},
                                                      {50, kFirst, 1, true, 0},
                                                      {100, kFirst, 1, true, 0},
                                                      {150, kFirst, 17, true, 0},
                                                      {1000, kFirst, 1, true, 0},
                                                      {1049, kFirst, 1, false, 0},
                                                      {1050, kFirst, 1, true, 1}}},
                                         LimiterCase{"EachConnectionHasAWindowOfItsOwn",
                                                     5000,
                                                     {{0, kFirst, 20, true, 0},
                                                      {0, kFirst, 4, false, 0},
                                                      {0, kSecond, 20, true, 0},
                                                      {0, kSecond, 1, false, 0},
                                                      {1000, kSecond, 1, true, 1},
                                                      {1000, kFirst, 1, true, 4}}},
                                         LimiterCase{"TheTickCountWrappingAroundKeepsTheWindow",
                                                     0xFFFFFE00u,
                                                     {{0, kFirst, 20, true, 0},
                                                      {999, kFirst, 1, false, 0},
                                                      {1000, kFirst, 1, true, 1}}}),
                         [](const auto& info) { return info.param.name; });

TEST(LogLineLimitDrop, ADroppedConnectionStartsAfreshWithNothingLeftOut) {
    const testsupport::FakeTickCount ticks(5000);
    CLogLineLimiter limiter;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(limiter.Admit(kFirst).write);
    EXPECT_FALSE(limiter.Admit(kFirst).write);
    limiter.Drop(kFirst);
    const CLogLineLimiter::Verdict verdict = limiter.Admit(kFirst);
    EXPECT_TRUE(verdict.write);
    EXPECT_EQ(verdict.leftOut, 0u);
}

}  // namespace
