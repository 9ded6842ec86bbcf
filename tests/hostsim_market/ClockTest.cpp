/*
 * Checks two clocks that run tasks after a delay. ManualClock runs them inside Advance, so its
 * tests can compare exact times and orders. WindowClock runs them on the thread that called Start
 * and pumps messages, in real time, so its tests wait on events with a time limit and leave room
 * for a busy machine. WindowClockThread supplies that owning thread for most of the latter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hostsim/clock/ManualClock.h"
#include "hostsim/clock/WindowClock.h"
#include "platform/WindowThread.h"

namespace {

using hostsim::ManualClock;
using hostsim::SimClock;
using hostsim::WindowClock;

TEST(HostSimManualClock, AdvanceRunsDueTasksInOrderEachAtItsOwnTime) {
    ManualClock clock;
    std::vector<std::string> ran;
    // Each task notes the time it sees. "a@10" rather than "a@30" shows that the clock stops at
    // each due time on its way to the end of the step.
    clock.After(30, [&] { ran.push_back("c@" + std::to_string(clock.NowMs())); });
    clock.After(10, [&] { ran.push_back("a@" + std::to_string(clock.NowMs())); });
    clock.After(10, [&] { ran.push_back("b@" + std::to_string(clock.NowMs())); });
    // Due 1 ms after the step ends, so it is not among the 3 tasks counted and is what keeps
    // HasPending true.
    clock.After(31, [&] { ran.push_back("late"); });

    EXPECT_EQ(clock.Advance(30), 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@10", "b@10", "c@30"}));
    EXPECT_EQ(clock.NowMs(), 30);
    EXPECT_TRUE(clock.HasPending());
}

TEST(HostSimManualClock, TasksScheduledByTasksRunWithinTheSameStep) {
    ManualClock clock;
    std::vector<std::int64_t> times;
    // The function refers to itself by reference, so it must stay alive for as long as the clock
    // may run a copy of it.
    std::function<void()> every10 = [&] {
        times.push_back(clock.NowMs());
        clock.After(10, every10);
    };
    clock.After(10, every10);
    // Runs the tasks due at 10, 20 and 30; the last one schedules the next for 40, which the
    // further step of 5 just reaches.
    clock.Advance(35);
    EXPECT_EQ(times, (std::vector<std::int64_t>{10, 20, 30}));
    clock.Advance(5);
    EXPECT_EQ(times.back(), 40);
}

TEST(HostSimManualClock, CancelledTaskNeverRunsAndCancelsOnlyOnce) {
    ManualClock clock;
    int ran = 0;
    SimClock::TaskId id = clock.After(5, [&] { ++ran; });
    // Due at the same moment as the cancelled task; the total of 10 shows that this one ran and
    // the other did not.
    clock.After(5, [&] { ran += 10; });
    EXPECT_TRUE(clock.Cancel(id));
    EXPECT_FALSE(clock.Cancel(id));
    clock.Advance(5);
    EXPECT_EQ(ran, 10);
    // Takes ids to be handed out one after another, which makes id + 1 the second task.
    EXPECT_FALSE(clock.Cancel(id + 1));  // already ran
}

struct ScheduleCase {
    const char* name;
    std::vector<std::int64_t> delays;  // in the order the tasks are added
};

// However the tasks were added, they run by due time, and tasks due at the same time in the order added.
TEST(HostSimManualClock, ManyTasksRunByDueTimeThenInTheOrderAdded) {
    const std::vector<ScheduleCase> cases = {
        {"all at one time", std::vector<std::int64_t>(40, 5)},
        {"added latest first", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"interleaved times", {3, 1, 3, 2, 1, 3, 2, 0, 1, 0, 2, 3, 0, 1}},
        {"two times alternating", {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        std::vector<std::pair<std::int64_t, std::size_t>> expected;
        std::vector<std::pair<std::int64_t, std::size_t>> ran;
        for (std::size_t i = 0; i < c.delays.size(); ++i) {
            expected.emplace_back(c.delays[i], i);
            clock.After(c.delays[i], [&ran, &clock, i] { ran.emplace_back(clock.NowMs(), i); });
        }
        // Sorting by time alone with a stable sort keeps equal times in the order added: delays 3,
        // 1, 3 give (1, 1), (3, 0), (3, 2).
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The longest delay in the table is 9, so one step of 10 must run every task; a case with
        // a longer delay needs a longer step.
        EXPECT_EQ(clock.Advance(10), static_cast<int>(c.delays.size()));
        EXPECT_EQ(ran, expected);
    }
}

// What a task holds is let go once: after it ran, when it is cancelled, or with the clock; small tasks are
// kept in place and large ones elsewhere, and both behave alike.
TEST(HostSimManualClock, ATaskLetsGoOfWhatItHoldsOnceWhetherItRanOrWasCancelled) {
    // Its 256 bytes make a lambda that captures it a large task.
    struct Large {
        std::array<std::int64_t, 32> padding{};
    };
    auto held = std::make_shared<int>(0);
    int ran = 0;
    {
        ManualClock clock;
        clock.After(1, [held, &ran] { ++ran; });
        clock.After(1, [held, &ran, large = Large{}] { ran += 10 + static_cast<int>(large.padding[0]); });
        SimClock::TaskId small = clock.After(2, [held, &ran] { ran += 100; });
        SimClock::TaskId big = clock.After(2, [held, &ran, large = Large{}] { ran += 1000; });
        clock.After(3, [held, &ran] { ran += 10000; });
        clock.After(3, [held, &ran, large = Large{}] { ran += 100000; });
        // Six tasks hold a copy besides the local one, which makes 7. Running two leaves 5,
        // cancelling two leaves 3, and the end of the clock's scope releases the last two.
        EXPECT_EQ(held.use_count(), 7);
        clock.Advance(1);
        // The tasks due at 1 add 1 and 10; the padding is zero and adds nothing.
        EXPECT_EQ(ran, 11);
        EXPECT_EQ(held.use_count(), 5);
        EXPECT_TRUE(clock.Cancel(small));
        EXPECT_TRUE(clock.Cancel(big));
        EXPECT_EQ(held.use_count(), 3);
        clock.Advance(1);
        EXPECT_EQ(ran, 11);
    }
    EXPECT_EQ(held.use_count(), 1) << "the clock let go of the tasks that never ran";
}

TEST(HostSimManualClock, NegativeDelayAndStepCountAsZero) {
    ManualClock clock;
    // Starting from 7 tells the cases apart: the task must be due now, and a step of -5 must run
    // it without taking the time back to 2.
    clock.Advance(7);
    int ran = 0;
    clock.After(-100, [&] { ++ran; });
    EXPECT_EQ(clock.Advance(-5), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clock.NowMs(), 7);
}

// Runs a WindowClock on a thread of its own, the way the host's main thread does.
class WindowClockThread {
public:
    // Returns only after the new thread has stored its handle and the result of Start, so tests
    // can read both without a lock.
    WindowClockThread() {
        platform::Event ready;
        // The thread is started in the body, when all members are initialised. Started from the
        // initialiser list, it could have its handle and flag overwritten by their default values.
        m_thread = std::thread([this, &ready] {
            m_handle = platform::CurrentThread();
            m_started = m_clock.Start();
            ready.Set();
            platform::RunMessageLoop();
            // Runs after the message loop has ended, on the same thread that called Start.
            m_clock.Stop();
        });
        ready.Wait(-1);
    }
    ~WindowClockThread() {
        // The quit request must come before the join, since the thread stays in its message loop
        // until then.
        platform::RequestQuit(m_handle, 0);
        m_thread.join();
    }
    WindowClock& Clock() { return m_clock; }
    bool Started() const { return m_started; }
    std::thread::id Id() const { return m_thread.get_id(); }
    platform::ThreadHandle Handle() const { return m_handle; }

private:
    WindowClock m_clock;
    std::thread m_thread;
    platform::ThreadHandle m_handle = 0;
    bool m_started = false;
};

TEST(HostSimWindowClock, TasksFromAnotherThreadRunOnTheOwningThreadInDueOrderAfterTheirDelay) {
    WindowClockThread owner;
    ASSERT_TRUE(owner.Started());
    std::mutex lock;
    std::vector<std::pair<char, std::int64_t>> ran;
    std::vector<std::thread::id> threads;
    platform::Event done;
    // Builds a task that keeps its own copy of the name and shares the rest by reference.
    auto note = [&](char name) {
        return [&, name] {
            std::lock_guard<std::mutex> guard(lock);
            ran.emplace_back(name, owner.Clock().NowMs());
            threads.push_back(std::this_thread::get_id());
            if (ran.size() == 3) done.Set();
        };
    };
    const std::int64_t start = owner.Clock().NowMs();
    // Added in the reverse of their due order, so running them as added would fail.
    owner.Clock().After(120, note('c'));
    owner.Clock().After(40, note('b'));
    owner.Clock().After(0, note('a'));
    ASSERT_TRUE(done.Wait(5000));

    // The last task sets the event while it still holds the lock. Taking the lock here waits until
    // it has let go, before the shared locals are destroyed.
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 'a');
    EXPECT_EQ(ran[1].first, 'b');
    EXPECT_EQ(ran[2].first, 'c');
    EXPECT_GE(ran[1].second - start, 40);
    EXPECT_GE(ran[2].second - start, 120);
    EXPECT_LT(ran[2].second - start, 2000);
    for (std::thread::id id : threads) EXPECT_EQ(id, owner.Id());
}

// The platform timer raises waits below 10 ms to 10 ms; the clock's short delays must not wait that long.
TEST(HostSimWindowClock, ShortDelaysAreNotStretchedToTheTimerMinimum) {
    constexpr int kSteps = 40;
    WindowClockThread owner;
    ASSERT_TRUE(owner.Started());
    WindowClock& clock = owner.Clock();
    std::atomic<int> steps{0};
    platform::Event done;
    std::chrono::steady_clock::time_point scheduled;  // written by the thread that schedules the next step
    auto fastest = std::chrono::steady_clock::duration::max();
    std::function<void()> step = [&] {
        fastest = std::min(fastest, std::chrono::steady_clock::now() - scheduled);
        if (++steps == kSteps) {
            done.Set();
            return;
        }
        scheduled = std::chrono::steady_clock::now();
        clock.After(1, step);
    };
    const std::int64_t start = clock.NowMs();
    // Set before the call to After, because the step may run on the other thread before After
    // returns.
    scheduled = std::chrono::steady_clock::now();
    clock.After(1, step);
    ASSERT_TRUE(done.Wait(10000));
    // 40 steps of at least 1 ms each cannot take less than 40 ms.
    EXPECT_GE(clock.NowMs() - start, kSteps);
    // A stretched wait lasts the timer minimum every time. An unstretched one lasts that long only when its
    // threads wait to be scheduled, which a busy machine does to some of the steps, not to every one.
    EXPECT_LT(fastest, std::chrono::milliseconds(platform::USER_TIMER_MINIMUM));
}

// A task that schedules the next at delay 0 ends its turn: what was posted to the thread before that is
// handled first, and the chain posts one message of its own per task.
TEST(HostSimWindowClock, ATaskScheduledWithoutDelayByATaskWaitsForTheMessagesPostedBeforeIt) {
    constexpr int kChain = 50;
    constexpr UINT kMarkerMessage = platform::WM_USER + 7;
    WindowClockThread owner;
    ASSERT_TRUE(owner.Started());
    WindowClock& clock = owner.Clock();
    // Written on the owning thread only.
    int markersHandled = 0;
    int stepsAfterTheirMarker = 0;
    platform::HWND markers = 0;
    std::uint64_t postsAtStart = 0;
    std::uint64_t posts = 0;
    platform::Event done;
    std::function<void(int)> step = [&](int n) {
        if (n == 0) {
            // Created inside the first step so that the window belongs to the owning thread and
            // its messages pass through that thread's queue.
            markers = platform::CreateHiddenWindow(
                [&](platform::HWND, UINT message, platform::WPARAM, platform::LPARAM) {
                    if (message == kMarkerMessage) ++markersHandled;
                    return platform::LRESULT{0};
                });
            // Counted after the window exists, so posts made while creating it are left out.
            postsAtStart = platform::PostedCountForTest(owner.Handle());
        } else if (markersHandled == n) {
            // Steps 0 to n - 1 have posted one marker each, so equal counts mean that all of them
            // were handled before this step.
            ++stepsAfterTheirMarker;
        }
        if (n == kChain) {
            posts = platform::PostedCountForTest(owner.Handle()) - postsAtStart;
            platform::DestroyWindow(markers);
            done.Set();
            return;
        }
        // Posted before the next task is scheduled, which is what puts the marker ahead of it.
        platform::PostMessage(markers, kMarkerMessage, 0, 0);
        clock.After(0, [&step, n] { step(n + 1); });
    };
    clock.After(0, [&step] { step(0); });
    ASSERT_TRUE(done.Wait(10000));
    EXPECT_EQ(stepsAfterTheirMarker, kChain);
    EXPECT_LE(posts, static_cast<std::uint64_t>(2 * kChain))
        << "a marker and a message of the clock per step";
}

TEST(HostSimWindowClock, ScheduledBeforeStartRunsOnceStarted) {
    WindowClock clock;
    int ran = 0;
    clock.After(0, [&] { ++ran; });
    clock.After(10, [&] {
        ++ran;
        platform::PostQuitMessage(0);
    });
    // The second task ends the message loop, and with it the thread. A failed ASSERT leaves only
    // this lambda, so the join returns in that case too.
    std::thread owner([&] {
        ASSERT_TRUE(clock.Start());
        platform::RunMessageLoop();
        clock.Stop();
    });
    owner.join();
    EXPECT_EQ(ran, 2);
}

TEST(HostSimWindowClock, CancelledTaskDoesNotRun) {
    WindowClockThread owner;
    ASSERT_TRUE(owner.Started());
    std::atomic<int> ran{0};
    platform::Event done;
    SimClock::TaskId cancelled = owner.Clock().After(20, [&] { ran += 100; });
    // Due well after the cancelled task, so when it runs the other's time has passed.
    owner.Clock().After(60, [&] {
        ++ran;
        done.Set();
    });
    EXPECT_TRUE(owner.Clock().Cancel(cancelled));
    ASSERT_TRUE(done.Wait(5000));
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
