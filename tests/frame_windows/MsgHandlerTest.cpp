/*
 * Drives CMsgHandler, which carries events to its sink either queued through PostEvent or directly
 * through SendEvent. The fixture's tests own the window on the test thread, so queued events move
 * only when platform::RunPending is called, and the sink's list can be compared before and after.
 * The cross-thread tests put the window on a LoopThread and use latches to fix the order of
 * sending, handling and destroying. In both setups the sink pointer and the window must be in
 * place before an event can get through.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "selvane/frame/MsgHandler.h"
#include "support/LoopThread.h"

namespace {

using Event3 = std::array<int, 3>;

// The mutex guards the list because in the cross-thread tests the window thread appends while
// another thread reads.
struct RecordingSink : CMsgHandlerEventInterface {
    std::mutex mutex;
    std::vector<Event3> events;
    std::function<void()> during;

    void OnMsgEvent(int nEvent, int nParam1, int nParam2) override {
        // The hook runs before the lock is taken and before the event is recorded. It may
        // therefore block or post again without holding the list, and a recorded event proves that
        // its hook has returned.
        if (during) during();
        std::lock_guard lock(mutex);
        events.push_back({nEvent, nParam1, nParam2});
    }
    std::vector<Event3> Get() {
        std::lock_guard lock(mutex);
        return events;
    }
};

// Same window thread as the test: events wait until RunPending.
struct MsgHandlerTest : ::testing::Test {
    // Declared before the handler, so it is destroyed after it: the handler keeps a plain pointer
    // to the sink.
    RecordingSink sink;
    CMsgHandler handler;
};

TEST_F(MsgHandlerTest, PostEventBeforeCreateOrWithoutSinkPostsNothing) {
    handler.m_pEventInterface = &sink;
    // There is a sink but no window yet. The second post below has the reverse, a window but no
    // sink. RunPending returning false shows that neither left anything queued.
    handler.PostEvent(368);
    ASSERT_TRUE(handler.CreateMsgWnd());
    EXPECT_FALSE(platform::RunPending());
    handler.m_pEventInterface = nullptr;
    handler.PostEvent(368);
    EXPECT_FALSE(platform::RunPending());
    EXPECT_TRUE(sink.Get().empty());
}

TEST_F(MsgHandlerTest, PostedEventsArriveInOrderOnTheWindowThread) {
    handler.m_pEventInterface = &sink;
    ASSERT_TRUE(handler.CreateMsgWnd());
    handler.PostEvent(368);
    handler.PostEvent(400);
    // Posting does not call the sink directly, even on the window's own thread; delivery waits for
    // RunPending.
    EXPECT_TRUE(sink.Get().empty());
    EXPECT_TRUE(platform::RunPending());
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{368, 0, 0}, {400, 0, 0}}));
}

// A post of an event that is queued already adds nothing; once delivered (or dropped with the window) it
// is posted again, also from inside its own delivery.
TEST_F(MsgHandlerTest, AnEventQueuedAlreadyIsNotQueuedAgain) {
    handler.m_pEventInterface = &sink;
    ASSERT_TRUE(handler.CreateMsgWnd());
    // Five posts hold two distinct events, so two deliveries follow, in the order of the first
    // posts: 400, then 368.
    for (int event : {400, 400, 368, 400, 368}) handler.PostEvent(event);
    EXPECT_TRUE(platform::RunPending());
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{400, 0, 0}, {368, 0, 0}}));

    bool postedAgain = false;
    sink.during = [&] {
        // The exchange lets only the first delivery post again; without it each delivery would
        // queue another one without end.
        if (!std::exchange(postedAgain, true)) handler.PostEvent(400);
    };
    handler.PostEvent(400);
    EXPECT_TRUE(platform::RunPending());
    sink.during = nullptr;
    // Two events from the first round, the 400 posted here and the 400 posted during its delivery
    // make four.
    EXPECT_EQ(sink.Get().size(), 4u) << "the post made during the delivery was delivered too";

    // This post is still queued when CreateMsgWnd replaces the window and is lost with it. Only
    // the post after the replacement arrives, which takes the count from four to five, not six.
    handler.PostEvent(368);
    ASSERT_TRUE(handler.CreateMsgWnd());
    handler.PostEvent(368);
    EXPECT_TRUE(platform::RunPending());
    EXPECT_EQ(sink.Get().size(), 5u) << "a post after the window was replaced reached the new window";
    EXPECT_EQ(sink.Get().back(), (Event3{368, 0, 0}));
}

// A sent record with the same event neither takes the place of a queued post nor stops the next one.
TEST_F(MsgHandlerTest, ASentEventLeavesTheQueuedPostOfTheSameEvent) {
    handler.m_pEventInterface = &sink;
    ASSERT_TRUE(handler.CreateMsgWnd());
    handler.PostEvent(400);
    // On the window thread the send is delivered at once, so {400, 7, 0} is recorded ahead of the
    // post queued before it. The next post merges with that queued one, which leaves two records
    // rather than three.
    EXPECT_TRUE(handler.SendEvent(400, 7, 0));
    handler.PostEvent(400);
    EXPECT_TRUE(platform::RunPending());
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{400, 7, 0}, {400, 0, 0}}));
}

// Queued records are freed when the window goes away first (the leak checker would report them otherwise).
TEST_F(MsgHandlerTest, PostedEventsAreDroppedAndFreedWhenTheWindowGoesFirst) {
    // Two ways for a window to go while the handler lives on: destroying it and replacing it. The
    // scoped handler further down covers the third, its destructor.
    const std::vector<std::function<void(CMsgHandler&)>> endings = {
        [](CMsgHandler& h) { EXPECT_TRUE(h.DestroyWindow()); },
        [](CMsgHandler& h) { EXPECT_TRUE(h.CreateMsgWnd()); },
    };
    for (const auto& end : endings) {
        handler.m_pEventInterface = &sink;
        ASSERT_TRUE(handler.CreateMsgWnd());
        handler.PostEvent(368);
        handler.PostEvent(400);
        end(handler);
        EXPECT_FALSE(platform::RunPending());
    }
    {
        CMsgHandler scoped;
        scoped.m_pEventInterface = &sink;
        ASSERT_TRUE(scoped.CreateMsgWnd());
        scoped.PostEvent(368);
    }
    EXPECT_FALSE(platform::RunPending());
    EXPECT_TRUE(sink.Get().empty());
}

TEST_F(MsgHandlerTest, OnEventMsgIgnoresNullAndFreesRecordsWithoutSink) {
    EXPECT_EQ(handler.OnEventMsg(0, 0), 0);
    // OnEventMsg takes over the record whose address it gets, so the test allocates with new and
    // does not delete. Event 984 meets no sink and must be missing from the list checked at the
    // end.
    EXPECT_EQ(handler.OnEventMsg(0, reinterpret_cast<platform::LPARAM>(new MsgEventInfo{984, 1, 2})), 0);
    handler.m_pEventInterface = &sink;
    EXPECT_EQ(handler.OnEventMsg(0, reinterpret_cast<platform::LPARAM>(new MsgEventInfo{986, 3, 4})), 0);
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{986, 3, 4}}));
}

TEST_F(MsgHandlerTest, SendEventOnTheWindowThreadIsDirectAndWithoutWindowFails) {
    handler.m_pEventInterface = &sink;
    // A send without a window fails and is not kept for later: the list below holds one event, not
    // two.
    EXPECT_FALSE(handler.SendEvent(984, 5, 0));
    ASSERT_TRUE(handler.CreateMsgWnd());
    EXPECT_TRUE(handler.SendEvent(984, 5, 0));
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{984, 5, 0}}));
}

TEST(MsgHandlerCrossThread, SendEventReturnsOnlyAfterOnMsgEventReturned) {
    LoopThread loop;
    RecordingSink sink;
    CMsgHandler handler;
    std::latch entered(1);
    std::latch release(1);
    std::atomic<bool> handlerDone{false};
    std::thread::id handlerThread;
    // Runs on the loop thread inside OnMsgEvent. The first latch tells the test that delivery has
    // begun, the second holds it there until the test has looked at the sender.
    sink.during = [&] {
        handlerThread = std::this_thread::get_id();
        entered.count_down();
        release.wait();
    };
    loop.Invoke([&] {
        handler.m_pEventInterface = &sink;
        handler.CreateMsgWnd();
    });
    std::atomic<bool> returned{false};
    bool doneWhenReturned = false;
    std::thread sender([&] {
        EXPECT_TRUE(handler.SendEvent(984, 17, 0));
        // Sampled straight after SendEvent returns. The sink records only once its hook is done,
        // so a filled list means that OnMsgEvent had got that far before the sender went on.
        doneWhenReturned = !sink.Get().empty();
        returned = true;
    });
    entered.wait();
    EXPECT_FALSE(returned.load());
    release.count_down();
    // The join must come before doneWhenReturned is read, as that is a plain bool written by the
    // sender thread.
    sender.join();
    EXPECT_TRUE(doneWhenReturned);
    EXPECT_EQ(sink.Get(), (std::vector<Event3>{{984, 17, 0}}));
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    loop.Invoke([&] { handler.DestroyWindow(); });
}

// The sender's record is freed by the window when it is destroyed before handling it.
TEST(MsgHandlerCrossThread, SendToWindowDestroyedWhileWaitingReleasesTheSender) {
    LoopThread loop;
    RecordingSink sink;
    CMsgHandler handler;
    loop.Invoke([&] {
        handler.m_pEventInterface = &sink;
        handler.CreateMsgWnd();
    });
    // Kept because GetSafeHwnd gives 0 once the window is destroyed, while the hook and the last
    // check need the old handle.
    const platform::HWND window = handler.GetSafeHwnd();
    std::latch running(1);
    std::latch queued(1);
    // Occupies the window thread so that it cannot handle the send, and destroys the window only
    // when the send is known to be queued.
    std::function<void()> destroyLater = [&] {
        running.count_down();
        queued.wait();
        handler.DestroyWindow();
    };
    // Set before the destroyer starts. The check of the target keeps sends to other windows from
    // counting down the latch, which may be counted down only once.
    platform::SetSendQueuedHookForTest([&](platform::HWND target) {
        if (target == window) queued.count_down();
    });
    std::thread destroyer([&] { loop.Invoke(destroyLater); });
    running.wait();
    // The result is true although the event never reaches the sink: the destroyed window releases
    // the sender without a delivery.
    EXPECT_TRUE(handler.SendEvent(986, 9, 0));
    destroyer.join();
    // The hook refers to locals of this test, so it must be removed before they go out of scope.
    platform::SetSendQueuedHookForTest({});
    EXPECT_TRUE(sink.Get().empty());
    EXPECT_EQ(handler.GetSafeHwnd(), 0u);
    EXPECT_FALSE(platform::IsWindow(window));
}

}  // namespace
