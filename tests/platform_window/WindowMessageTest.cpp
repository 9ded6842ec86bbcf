/*
 * Checks how messages reach hidden windows, within one thread and between threads. Posts are
 * queued and run when the owning thread dispatches, while a send returns only after the handler
 * has run or the window is destroyed. Handlers write to a Journal, whose order the tests compare.
 * Latches and the queued-send hook fix the order of events between threads, so the tests don't
 * depend on sleeping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WindowThread.h"
#include "support/LoopThread.h"

using namespace platform;

namespace {

constexpr UINT kMsg = WM_USER + 7;

// Records what a window receives, from whichever thread handles it.
struct Journal {
    // Guards entries, because a handler may run on a loop thread while the test's thread reads.
    std::mutex mutex;
    std::vector<std::string> entries;

    void Add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // adding.
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

// The handler keeps a reference to the journal, so the journal must outlive the window. Timer
// ticks and other messages get different prefixes, followed by the WPARAM, which for a timer is
// its ID.
WindowProc Recorder(Journal& journal) {
    return [&journal](HWND, UINT msg, WPARAM w, LPARAM) {
        journal.Add((msg == WM_TIMER ? "timer " : "msg ") + std::to_string(w));
        return LRESULT{0};
    };
}

// Keeps the queued-send hook for the length of a test.
struct SendQueuedHook {
    // The hook is shared by the whole program. The destructor clears it, so it can't be called
    // later with references to a finished test's locals.
    explicit SendQueuedHook(std::function<void(HWND)> hook) { SetSendQueuedHookForTest(std::move(hook)); }
    ~SendQueuedHook() { SetSendQueuedHookForTest({}); }
};

TEST(WindowMessage, HandlesAreNeverReusedAndDeadWindowsRefuseMessages) {
    Journal journal;
    HWND first = CreateHiddenWindow(Recorder(journal));
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_TRUE(DestroyWindow(first));
    // Created right after the first window is gone, when a reused handle would be most likely to
    // show.
    HWND second = CreateHiddenWindow([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    EXPECT_NE(second, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_FALSE(PostMessage(first, kMsg, 1, 0));
    // Starts as true, so the false below must come from the call. It tells a refused send apart
    // from a handler that returned 0.
    bool accepted = true;
    EXPECT_EQ(SendMessage(first, kMsg, 1, 0, &accepted), 0);
    EXPECT_FALSE(accepted);
    // A window needs a handler; without one no window is made and the handle is 0.
    EXPECT_EQ(CreateHiddenWindow(WindowProc{}), 0u);
    EXPECT_TRUE(DestroyWindow(second));
}

TEST(WindowMessage, PostedMessagesRunInOrderAndSendOnOwnThreadIsDirect) {
    Journal journal;
    HWND window = CreateHiddenWindow([&journal](HWND, UINT, WPARAM w, LPARAM) {
        journal.Add("msg " + std::to_string(w));
        return static_cast<LRESULT>(w * 10);
    });
    // False means that there was nothing to dispatch; the later calls rely on the same meaning.
    EXPECT_FALSE(RunPending());
    for (WPARAM w : {1, 2, 3}) ASSERT_TRUE(PostMessage(window, kMsg, w, 0));
    // A send to a window of the calling thread runs the handler at once, ahead of the three queued
    // posts, and returns its result: 9 * 10 = 90.
    EXPECT_EQ(SendMessage(window, kMsg, 9, 0), 90);
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"msg 9"}));
    EXPECT_TRUE(RunPending());
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"msg 9", "msg 1", "msg 2", "msg 3"}));
    EXPECT_FALSE(RunPending());
    DestroyWindow(window);
}

TEST(WindowMessage, DestroyOnlyOnOwningThread) {
    LoopThread loop;
    HWND window = 0;
    loop.Invoke(
        [&window] { window = CreateHiddenWindow([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; }); });
    // This thread doesn't own the window, so the call is refused and the window lives on until its
    // own thread destroys it.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(IsWindow(window));
    bool destroyed = false;
    loop.Invoke([&] { destroyed = DestroyWindow(window); });
    EXPECT_TRUE(destroyed);
}

TEST(WindowMessage, CrossThreadSendReturnsHandlerResultOnlyAfterHandling) {
    LoopThread loop;
    std::latch entered(1);
    std::latch release(1);
    std::thread::id handlerThread;
    HWND window = 0;
    loop.Invoke([&] {
        // The handler stops at the release latch, which holds the send open long enough to look at
        // it from outside.
        window = CreateHiddenWindow([&](HWND, UINT, WPARAM w, LPARAM) {
            handlerThread = std::this_thread::get_id();
            entered.count_down();
            release.wait();
            return static_cast<LRESULT>(w + 1);
        });
    });
    std::atomic<bool> returned{false};
    LRESULT result = 0;
    std::thread sender([&] {
        result = SendMessage(window, kMsg, 41, 0);
        returned = true;
    });
    entered.wait();
    // The handler is known to be running here but can't have finished, so a send that had already
    // returned would be caught.
    EXPECT_FALSE(returned.load());
    release.count_down();
    sender.join();
    EXPECT_EQ(result, 42);
    // handlerThread and result are plain variables; reading them is in order because the sender
    // has been joined.
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    loop.Invoke([&] { DestroyWindow(window); });
}

// A's handler sends to B, whose handler sends back to A while A is still blocked in its send.
TEST(WindowMessage, WindowThreadBlockedInASendHandlesSendsMadeToIt) {
    LoopThread threadA;
    LoopThread threadB;
    HWND windowA = 0;
    HWND windowB = 0;
    auto plusOne = [](HWND, UINT, WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); };
    // The value grows by one at each step: the outsider sends 1 to A, A sends 2 to B, B sends 3
    // back to A as kMsg + 1, and plusOne returns 4 through both handlers. If A did not serve sends
    // while blocked in its own, the three threads would wait for each other for good.
    threadB.Invoke([&] {
        // Captures windowA by reference, since it is still 0 when this window is created. No
        // message is sent until both handles are set.
        windowB = CreateHiddenWindow([&](HWND, UINT msg, WPARAM w, LPARAM l) {
            return msg == kMsg ? SendMessage(windowA, kMsg + 1, w + 1, 0) : plusOne(0, msg, w, l);
        });
    });
    threadA.Invoke([&] {
        windowA = CreateHiddenWindow([&](HWND, UINT msg, WPARAM w, LPARAM l) {
            return msg == kMsg ? SendMessage(windowB, kMsg, w + 1, 0) : plusOne(0, msg, w, l);
        });
    });
    std::thread outsider([&] { EXPECT_EQ(SendMessage(windowA, kMsg, 1, 0), 4); });
    outsider.join();
    threadA.Invoke([&] { DestroyWindow(windowA); });
    threadB.Invoke([&] { DestroyWindow(windowB); });
}

TEST(WindowMessage, DispatchOrderIsSentThenPostedThenOneTickPerTimer) {
    Journal journal;
    HWND window = CreateHiddenWindow(Recorder(journal));
    ASSERT_EQ(SetTimer(window, 5, 10, nullptr), 5u);
    PostMessage(window, kMsg, 1, 0);
    PostMessage(window, kMsg, 2, 0);
    std::latch queued(1);
    // Signals once the send is in the queue. Without it, dispatching could start before the send
    // arrived and the order would depend on timing.
    SendQueuedHook hook([&queued](HWND) { queued.count_down(); });
    std::thread sender([window] { SendMessage(window, kMsg, 3, 0); });
    queued.wait();
    // Several periods have passed when dispatching starts; a timer still has only one tick pending.
    EXPECT_TRUE(MakeTimerOverdueForTest(window, 5, 35));
    // The sent message comes first although it was queued last. The timer is 35 ms overdue with a
    // period of 10 ms, yet it adds a single tick.
    EXPECT_TRUE(RunPending());
    sender.join();
    EXPECT_EQ(journal.Get(), (std::vector<std::string>{"msg 3", "msg 1", "msg 2", "timer 5"}));
    DestroyWindow(window);
}

TEST(WindowMessage, DestroyReleasesWaitingSenderAndDiscardsQueuedMessages) {
    LoopThread loop;
    Journal handled;
    Journal discarded;
    std::latch running(1);
    std::latch queued(1);
    HWND window = 0;
    loop.Invoke([&] {
        // The second function receives the messages that are dropped because the window is
        // destroyed, so handled and discarded messages end up in separate journals.
        window = CreateHiddenWindow(Recorder(handled), [&discarded](HWND, UINT, WPARAM w, LPARAM) {
            discarded.Add("msg " + std::to_string(w));
        });
    });
    // Blocks the loop thread until the send is queued, then destroys the window with both messages waiting.
    std::function<void()> destroyLater = [&] {
        PostMessage(window, kMsg, 1, 0);
        // From here on the loop thread is busy in this function, so it can't handle the coming
        // send in the normal way before the window is destroyed.
        running.count_down();
        queued.wait();
        DestroyWindow(window);
    };
    SendQueuedHook hook([&](HWND target) {
        // Reacts to sends to this window only; another send must not let the destruction start
        // early.
        if (target == window) queued.count_down();
    });
    // Invoke returns when the function has finished, so it gets a thread of its own and leaves
    // this one free to make the send.
    std::thread destroyer([&] { loop.Invoke(destroyLater); });
    running.wait();
    bool accepted = false;
    // The send was accepted into the queue, so accepted is true, but no handler ran and the result
    // is 0. Destroying the window is what wakes this thread.
    EXPECT_EQ(SendMessage(window, kMsg, 2, 0, &accepted), 0);
    destroyer.join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(handled.Get().empty());
    auto dropped = discarded.Get();
    // Sorted because the test asks only that both messages are dropped, not in which order.
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, (std::vector<std::string>{"msg 1", "msg 2"}));
}

TEST(WindowMessage, ThreadExitDestroysItsWindows) {
    HWND window = 0;
    // The thread ends without calling DestroyWindow. After the join its window must be gone all
    // the same, while the handle itself was valid.
    std::thread([&window] {
        window = CreateHiddenWindow([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    }).join();
    EXPECT_NE(window, 0u);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
