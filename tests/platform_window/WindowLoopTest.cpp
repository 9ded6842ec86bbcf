/*
 * Checks a thread's message loop: how a quit request ends it, how RunPending empties the queue
 * without it, and how a thread can wait for an Event while still serving messages sent to its
 * windows. Windows and quit requests belong to a thread, so tests use either the test's own thread
 * or a LoopThread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/WindowThread.h"
#include "support/LoopThread.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

TEST(WindowLoop, QuitRequestedFromAnotherThreadEndsTheLoop) {
    LoopThread loop;
    EXPECT_EQ(loop.Stop(42), 42);
    // Stop has ended the loop's thread, so there is nobody left to take the request and it is
    // refused.
    EXPECT_FALSE(RequestQuit(loop.Handle(), 1));
}

TEST(WindowLoop, QuitRequestedBeforeTheLoopEndsItAtOnce) {
    // The request is kept for the thread, so a loop started later returns 5 at once. Handle 0
    // names no thread and is refused.
    ASSERT_TRUE(RequestQuit(CurrentThread(), 5));
    EXPECT_EQ(RunMessageLoop(), 5);
    EXPECT_FALSE(RequestQuit(0, 1));
}

TEST(WindowLoop, RunPendingLeavesAQuitRequestForTheLoop) {
    int handled = 0;
    HWND window = CreateHiddenWindow([&handled](HWND, UINT, WPARAM, LPARAM) {
        ++handled;
        return LRESULT{0};
    });
    PostMessage(window, WM_USER, 0, 0);
    // Put between the two posts to show that a quit request does not hold back messages posted
    // after it: RunPending handles both and leaves the 9 for the loop.
    PostQuitMessage(9);
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_TRUE(RunPending());
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(RunMessageLoop(), 9);
    DestroyWindow(window);
}

TEST(WindowLoop, WaitDispatchingSentHandlesSendsButNotPostsUntilSet) {
    std::atomic<int> sentHandled{0};
    int postedHandled = 0;
    HWND window = CreateHiddenWindow([&](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_USER + 1) ++sentHandled;
        if (msg == WM_USER + 2) ++postedHandled;
        return LRESULT{0};
    });
    // Posted before the wait starts, so it is pending all through it and must still be unhandled
    // when the wait returns.
    PostMessage(window, WM_USER + 2, 0, 0);
    SetTimer(window, 1, 10, nullptr);
    Event done;
    // Each send blocks until this thread handles it, and the event is set only after both. A wait
    // that did not dispatch sends would run into its timeout.
    std::thread sender([&] {
        SendMessage(window, WM_USER + 1, 0, 0);
        SendMessage(window, WM_USER + 1, 0, 0);
        done.Set();
    });
    EXPECT_TRUE(WaitForEventDispatchingSent(done, 10000));
    sender.join();
    EXPECT_EQ(sentHandled.load(), 2);
    EXPECT_EQ(postedHandled, 0);
    EXPECT_TRUE(RunPending());
    EXPECT_EQ(postedHandled, 1);
    DestroyWindow(window);
}

TEST(WindowLoop, WaitDispatchingSentTimesOut) {
    Event never;
    const auto start = Clock::now();
    // The upper bound is wide to allow for a busy machine; the lower one shows that the wait does
    // not give up early.
    EXPECT_FALSE(WaitForEventDispatchingSent(never, 40));
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
}

TEST(WindowLoop, EventIsManualReset) {
    Event event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
    std::thread setter([&event] { event.Set(); });
    // -1 waits without a limit. The event stays set afterwards, so the waits below succeed even
    // with a timeout of 0, until Reset.
    EXPECT_TRUE(event.Wait(-1));
    setter.join();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(WaitForEventDispatchingSent(event, 0));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

}  // namespace
