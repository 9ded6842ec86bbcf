#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "platform/WindowThread.h"
#include "support/LoopThread.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kWatchdog = 999;
constexpr int kWatchdogCode = -1;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A window on the test thread counting WM_TIMER ticks per id; it quits the loop when stopAt says so.
struct TickWindow {
    std::map<std::uint64_t, int> ticks;
    std::map<std::uint64_t, std::vector<Clock::time_point>> times;
    std::function<void(std::uint64_t)> onTick;
    HWND handle = CreateHiddenWindow([this](HWND, UINT msg, WPARAM id, LPARAM) {
        if (msg != WM_TIMER) return LRESULT{0};
        if (id == kWatchdog) {
            PostQuitMessage(kWatchdogCode);
            return LRESULT{0};
        }
        ++ticks[id];
        times[id].push_back(Clock::now());
        if (onTick) onTick(id);
        return LRESULT{0};
    });

    TickWindow() { SetTimer(handle, kWatchdog, 5000, nullptr); }
    ~TickWindow() { DestroyWindow(handle); }
};

TEST(WindowTimer, PeriodicTicksKeepTheirPeriod) {
    TickWindow window;
    // Taken before the period starts, so that a pause of this thread cannot shorten the span measured.
    const auto start = Clock::now();
    ASSERT_EQ(SetTimer(window.handle, 1, 20, nullptr), 1u);
    window.onTick = [&](std::uint64_t) {
        if (window.ticks[1] == 3) PostQuitMessage(7);
    };
    EXPECT_EQ(RunMessageLoop(), 7);
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 59);
    EXPECT_LT(elapsed, 2000);
}

TEST(WindowTimer, SettingAnExistingIdReplacesItsPeriod) {
    TickWindow window;
    ASSERT_EQ(SetTimer(window.handle, 1, 20, nullptr), 1u);
    ASSERT_EQ(SetTimer(window.handle, 1, 60, nullptr), 1u);
    window.onTick = [&](std::uint64_t) {
        if (window.ticks[1] == 3) PostQuitMessage(0);
    };
    EXPECT_EQ(RunMessageLoop(), 0);
    const auto& times = window.times[1];
    ASSERT_EQ(times.size(), 3u);
    // The next tick is due a period after the last one was dispatched, and the handler notes its time a
    // little later; under a sanitizer that lag varies by a millisecond or more, so a gap may fall that much
    // short of 60 ms. The old period would give gaps of 20.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(50));
    }
}

TEST(WindowTimer, KillTimerStopsOnlyThatTimer) {
    TickWindow window;
    SetTimer(window.handle, 1, 15, nullptr);
    SetTimer(window.handle, 2, 60, nullptr);
    window.onTick = [&](std::uint64_t id) {
        if (id == 1 && window.ticks[1] == 1) {
            EXPECT_TRUE(KillTimer(window.handle, 2));
            EXPECT_FALSE(KillTimer(window.handle, 2));
        }
        if (window.ticks[1] == 8) PostQuitMessage(0);
    };
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(window.ticks[2], 0);
}

TEST(WindowTimer, RefusesBadRequests) {
    TickWindow window;
    EXPECT_EQ(SetTimer(window.handle, 0, 10, nullptr), 0u);
    EXPECT_EQ(SetTimer(12345678, 1, 10, nullptr), 0u);
    EXPECT_FALSE(KillTimer(window.handle, 77));
    LoopThread loop;
    HWND foreign = 0;
    loop.Invoke(
        [&foreign] { foreign = CreateHiddenWindow([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }); });
    EXPECT_EQ(SetTimer(foreign, 1, 10, nullptr), 0u);
    loop.Invoke([foreign] { DestroyWindow(foreign); });
}

int g_procTicks = 0;
HWND g_procWindow = 0;

void CountingTimerProc(HWND window, UINT msg, std::uint64_t id, DWORD) {
    if (window == g_procWindow && msg == WM_TIMER && id == 3 && ++g_procTicks == 2) PostQuitMessage(3);
}

TEST(WindowTimer, TimerProcReceivesTheTicksInsteadOfTheWindow) {
    TickWindow window;
    g_procWindow = window.handle;
    g_procTicks = 0;
    ASSERT_EQ(SetTimer(window.handle, 3, 10, CountingTimerProc), 3u);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(g_procTicks, 2);
    EXPECT_EQ(window.ticks[3], 0);
}

TEST(WindowTimer, DestroyedWindowHasNoTimersLeft) {
    auto window = std::make_unique<TickWindow>();
    SetTimer(window->handle, 1, 10, nullptr);
    // Due already, so a timer that outlived its window would still be dispatched below.
    ASSERT_TRUE(MakeTimerOverdueForTest(window->handle, 1, 100));
    HWND old = window->handle;
    window.reset();
    EXPECT_FALSE(KillTimer(old, 1));
    EXPECT_FALSE(RunPending());
}

}  // namespace
