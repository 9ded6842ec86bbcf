/*
 * Runs CTimerMsgWndEx on real timers in the test thread's message loop and counts the ticks its
 * owner receives per event. A tick arrives at the static TimerProc, is matched to an object
 * through g_mapTimerWnd and to an event through the timer's id, and ends in OnTimeEvent. The
 * owner's hook ends the loop with exit code 0 once enough ticks have come, while a watchdog ends
 * it with -1. The map and the id counter are globals shared by all timer windows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "selvane/frame/TimerMsgWndEx.h"

namespace {

using Clock = std::chrono::steady_clock;

// The count is raised before the hook runs, so a hook that compares it with 3 acts during the
// third tick itself.
struct CountingOwner : CTimerWndInterface {
    std::map<int, int> ticks;
    std::function<void(int)> after;

    void OnTimeEvent(int nEventID) override {
        ++ticks[nEventID];
        if (after) after(nEventID);
    }
};

// Ends a message loop that would otherwise wait forever when ticks do not come.
struct Watchdog {
    // The timer set below has no callback, so its tick comes to this procedure as a message after
    // 5000 ms. The exit code -1 then fails the tests' expectation of 0.
    platform::HWND window =
        platform::CreateHiddenWindow([](platform::HWND, UINT, platform::WPARAM, platform::LPARAM) {
            platform::PostQuitMessage(-1);
            return platform::LRESULT{0};
        });
    Watchdog() { platform::SetTimer(window, 1, 5000, nullptr); }
    ~Watchdog() { platform::DestroyWindow(window); }
};

// Members are destroyed in reverse order: the timer goes before the owner it points to, and the
// watchdog goes last.
struct TimerMsgWndExTest : ::testing::Test {
    Watchdog watchdog;
    CountingOwner owner;
    CTimerMsgWndEx timer;

    void SetUp() override {
        timer.m_pTimerInterface = &owner;
        ASSERT_TRUE(timer.Create());
    }
};

TEST_F(TimerMsgWndExTest, CreateIsIdempotentAndRegistersTheWindow) {
    const platform::HWND window = timer.GetSafeHwnd();
    EXPECT_TRUE(timer.Create());
    EXPECT_EQ(timer.GetSafeHwnd(), window);
    ASSERT_EQ(g_mapTimerWnd.count(window), 1u);
    EXPECT_EQ(g_mapTimerWnd[window], &timer);
}

// The short period goes first: ticks of a replaced timer that kept running would come too early.
TEST_F(TimerMsgWndExTest, StartingARunningEventReplacesItWithANewIdAndPeriod) {
    ASSERT_TRUE(timer.StartTimer(15, 355));
    // The id is copied out, since the entry found here may not outlast the restart of the same
    // event.
    const int firstId = timer.FindTimerByEvent(355)->nTimerID;
    // Taken before the period starts, so that a pause of this thread cannot shorten the span measured.
    const auto start = Clock::now();
    ASSERT_TRUE(timer.StartTimer(60, 355));
    const TimerWndEntry* entry = timer.FindTimerByEvent(355);
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(entry->nTimerID, firstId);
    EXPECT_EQ(entry->nElapse, 60);
    EXPECT_EQ(entry->nEventID, 355);
    // The shared counter has already moved past the id given last, so a later timer cannot get the
    // same one.
    EXPECT_GE(g_nTimerID, entry->nTimerID + 1);
    owner.after = [this](int) {
        if (owner.ticks[355] == 3) platform::PostQuitMessage(0);
    };
    EXPECT_EQ(platform::RunMessageLoop(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    // Three periods of 60 ms make 180 ms, less one for rounding. Had the 15 ms timer gone on, the
    // third tick could have come after about 45 ms.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(179));
    timer.StopTimer(355);
    EXPECT_EQ(timer.FindTimerByEvent(355), nullptr);
}

TEST_F(TimerMsgWndExTest, TwoOwnersOfTheSameEventIdGetOnlyTheirOwnTicks) {
    CountingOwner otherOwner;
    CTimerMsgWndEx other;
    other.m_pTimerInterface = &otherOwner;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(timer.StartTimer(15, 355));
    ASSERT_TRUE(other.StartTimer(40, 355));
    // Stays -1 until the first timer is stopped, which keeps the other owner's hook from ending
    // the loop before that.
    int otherAtStop = -1;
    owner.after = [&](int) {
        if (owner.ticks[355] == 3) {
            timer.StopTimer(355);
            otherAtStop = otherOwner.ticks[355];
        }
    };
    otherOwner.after = [&](int) {
        // Two more ticks at 40 ms leave the stopped 15 ms timer time to tick again if the stop had
        // failed; the count of exactly 3 below would then be exceeded.
        if (otherAtStop >= 0 && otherOwner.ticks[355] == otherAtStop + 2) platform::PostQuitMessage(0);
    };
    EXPECT_EQ(platform::RunMessageLoop(), 0);
    EXPECT_EQ(owner.ticks[355], 3);
    EXPECT_EQ(owner.ticks.size(), 1u);
    EXPECT_EQ(otherOwner.ticks.size(), 1u);
}

TEST_F(TimerMsgWndExTest, StopTimerOfAnUnknownEventChangesNothing) {
    ASSERT_TRUE(timer.StartTimer(20, 354));
    // Event 999 was never started. The timer of event 354 must keep its entry and go on ticking,
    // which the loop below confirms with two ticks.
    timer.StopTimer(999);
    ASSERT_NE(timer.FindTimerByEvent(354), nullptr);
    owner.after = [this](int) {
        if (owner.ticks[354] == 2) platform::PostQuitMessage(0);
    };
    EXPECT_EQ(platform::RunMessageLoop(), 0);
    EXPECT_EQ(owner.ticks[354], 2);
}

TEST_F(TimerMsgWndExTest, DestroyThenCreateGivesAFreshWindowWithoutTimers) {
    ASSERT_TRUE(timer.StartTimer(10, 355));
    const platform::HWND old = timer.GetSafeHwnd();
    EXPECT_TRUE(timer.Destroy());
    EXPECT_EQ(timer.GetSafeHwnd(), 0u);
    EXPECT_EQ(g_mapTimerWnd.count(old), 0u);
    // With the window gone, a second Destroy reports false, and StartTimer fails without leaving
    // an entry behind.
    EXPECT_FALSE(timer.Destroy());
    EXPECT_FALSE(timer.StartTimer(10, 355));
    EXPECT_EQ(timer.FindTimerByEvent(355), nullptr);

    ASSERT_TRUE(timer.Create());
    EXPECT_NE(timer.GetSafeHwnd(), old);
    EXPECT_EQ(g_mapTimerWnd.count(timer.GetSafeHwnd()), 1u);
    EXPECT_EQ(g_mapTimerWnd.count(old), 0u);
    // The timer started before Destroy does not come back with the new window.
    EXPECT_EQ(timer.FindTimerByEvent(355), nullptr);
}

TEST_F(TimerMsgWndExTest, TicksForUnknownWindowsOrTimersAreIgnored) {
    // The period is long and no message loop runs here, so the ticks come only from the direct
    // calls to TimerProc.
    ASSERT_TRUE(timer.StartTimer(10000, 356));
    const auto timerId = static_cast<std::uint64_t>(timer.FindTimerByEvent(356)->nTimerID);
    const std::size_t mapSize = g_mapTimerWnd.size();
    // The map's size is compared because a lookup with operator[] would silently add an entry for
    // the unknown window.
    CTimerMsgWndEx::TimerProc(987654321, platform::WM_TIMER, timerId, 0);
    EXPECT_EQ(g_mapTimerWnd.size(), mapSize);
    CTimerMsgWndEx::TimerProc(timer.GetSafeHwnd(), platform::WM_TIMER, timerId + 1000, 0);
    EXPECT_TRUE(owner.ticks.empty());
    // The matching window and timer id get through, and the owner is told the event, 356, not the
    // timer id.
    CTimerMsgWndEx::TimerProc(timer.GetSafeHwnd(), platform::WM_TIMER, timerId, 0);
    EXPECT_EQ(owner.ticks[356], 1);
}

}  // namespace
