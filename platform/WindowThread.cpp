/*
 * Keeps hidden windows, per-thread message queues, timers and events in one process-wide state
 * behind one mutex. A post or a cross-thread send enters the owning thread's queue and signals its
 * wake condition; the owner takes it out in its loop or, for sends, also in a wait, and calls the
 * window proc with the lock released. Functions named ...Locked need the lock held on entry and
 * hold it again on return, but those that run a handler drop it in between, so iterators and
 * references into the state may be stale afterwards. A thread's queue appears on first need and
 * goes at thread exit, after its windows.
 */
#include "platform/WindowThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Gives the implementation access to Event's flag; all of it lives under the one lock below.
struct WindowThreadAccess {
    static bool& Flag(Event& event) { return event.m_set; }
    static bool Flag(const Event& event) { return event.m_set; }
};

namespace {

using Clock = std::chrono::steady_clock;

struct Message {
    HWND window = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Lives on the sender's stack; the receiver stops touching it once finished is set under the lock.
struct ThreadQueue;

struct SentMessage {
    Message message;
    ThreadQueue* sender = nullptr;  // null when the sending thread has no queue
    LRESULT result = 0;
    // The sender tests this flag after each wake-up, because its condition variable is also
    // signalled for other reasons.
    bool finished = false;
};

struct Timer {
    UINT elapseMs = 0;
    TimerProc proc = nullptr;
    // Absolute time of the next tick, moved forward before that tick is handled.
    Clock::time_point due;
};

// Everything waiting for one thread. Windows point to it with a raw pointer, which stays valid
// because a thread destroys its windows before it lets go of its queue.
struct ThreadQueue {
    ThreadHandle handle = 0;
    std::condition_variable wake;  // new message, quit request or event set
    // Points into the senders' stacks, so an entry must leave this deque before its sender is
    // released.
    std::deque<SentMessage*> sent;
    std::deque<Message> posted;
    // The window is part of the key, so two windows may use the same timer id.
    std::map<std::pair<HWND, std::uint64_t>, Timer> timers;
    // Only counts up; handling or dropping a message does not lower it.
    std::uint64_t postedTotal = 0;
    bool quitRequested = false;
    int quitCode = 0;
};

// Held by shared pointer so that a proc can destroy its own window: the caller's copy keeps the
// proc alive until it returns.
struct Window {
    HWND handle = 0;
    ThreadQueue* owner = nullptr;
    WindowProc proc;
    DiscardProc discard;
};

// One lock for every queue, window and event: the number of threads is small and no handler runs under it.
struct WindowState {
    std::mutex mutex;
    // Wakes senders that have no queue; the others wait on their queue's own condition.
    std::condition_variable sentFinished;
    // Wakes threads in Event::Wait, which do not sleep on a queue.
    std::condition_variable eventSet;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::unordered_map<ThreadHandle, std::shared_ptr<ThreadQueue>> threads;
    std::function<void(HWND)> sendQueuedHook;
    std::function<void(HWND, std::uint64_t)> timerTickHook;
    // Starts at 1 because 0 means no window.
    HWND nextWindow = 1;
    ThreadHandle nextThread = 1;
};

// Never destroyed: windows may still be torn down by other static or thread-local destructors at exit.
WindowState& State() {
    static WindowState* state = new WindowState;
    return *state;
}

using Lock = std::unique_lock<std::mutex>;

// A sender with a queue of its own waits on that queue, so that it can handle sends made to it meanwhile.
void FinishLocked(SentMessage& sent, LRESULT result) {
    // Runs under the lock, so the sender cannot see finished and leave its stack frame before this
    // function is done with sent.
    ThreadQueue* sender = sent.sender;
    sent.result = result;
    sent.finished = true;
    if (sender) {
        sender->wake.notify_all();
    } else {
        State().sentFinished.notify_all();
    }
}

// Takes the window's queued messages and timers out; senders waiting on it are released with 0. Returns the
// dropped messages for the discard proc.
std::vector<Message> DetachWindowLocked(ThreadQueue& queue, HWND window) {
    std::vector<Message> dropped;
    auto postedIsFor = [window](const Message& m) { return m.window == window; };
    std::copy_if(queue.posted.begin(), queue.posted.end(), std::back_inserter(dropped), postedIsFor);
    std::erase_if(queue.posted, postedIsFor);
    auto sentIsFor = [window](const SentMessage* s) { return s->message.window == window; };
    std::vector<SentMessage*> released;
    std::copy_if(queue.sent.begin(), queue.sent.end(), std::back_inserter(released), sentIsFor);
    // Unlinks the entries before their senders are released, since a released sender's SentMessage
    // soon ceases to exist.
    std::erase_if(queue.sent, sentIsFor);
    for (SentMessage* sent : released) {
        dropped.push_back(sent->message);
        FinishLocked(*sent, 0);
    }
    std::erase_if(queue.timers, [window](const auto& entry) { return entry.first.first == window; });
    return dropped;
}

// Precondition: the window is registered, as the lookup result is used unchecked. It is
// unregistered first, so no new message can reach it while the lock is open for the discard proc,
// which may therefore call back into this layer.
void DestroyWindowLocked(Lock& lock, HWND window) {
    auto found = State().windows.find(window);
    std::shared_ptr<Window> victim = found->second;
    State().windows.erase(found);
    std::vector<Message> dropped = DetachWindowLocked(*victim->owner, window);
    lock.unlock();
    if (victim->discard) {
        for (const Message& m : dropped) victim->discard(m.window, m.msg, m.wParam, m.lParam);
    }
    lock.lock();
}

// Owns the calling thread's queue; at thread exit destroys the windows the thread still has.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;

    ~QueueHolder() {
        if (!queue) return;
        Lock lock(State().mutex);
        // Searches from the start each time, because the lock is released during a destroy and
        // other threads may change the map meanwhile.
        for (;;) {
            auto it = std::find_if(State().windows.begin(), State().windows.end(),
                                   [this](const auto& entry) { return entry.second->owner == queue.get(); });
            if (it == State().windows.end()) break;
            DestroyWindowLocked(lock, it->first);
        }
        // From here on RequestQuit for this handle returns false.
        State().threads.erase(queue->handle);
    }
};

thread_local QueueHolder t_queue;

ThreadQueue* CurrentQueueIfAny() {
    return t_queue.queue.get();
}

// Takes the lock itself when it creates the queue, so it must be called before the caller locks
// the mutex, which is not recursive. The thread-local pointer needs no lock, as no other thread
// reads it.
ThreadQueue& CurrentQueue() {
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        Lock lock(State().mutex);
        queue->handle = State().nextThread++;
        State().threads.emplace(queue->handle, queue);
        t_queue.queue = std::move(queue);
    }
    return *t_queue.queue;
}

std::shared_ptr<Window> FindLocked(HWND window) {
    auto found = State().windows.find(window);
    return found == State().windows.end() ? nullptr : found->second;
}

// Null for an unknown window and for one of another thread alike. A thread without a queue matches
// nothing, because a registered window has a non-null owner.
std::shared_ptr<Window> FindOwnLocked(HWND window) {
    std::shared_ptr<Window> found = FindLocked(window);
    return found && found->owner == CurrentQueueIfAny() ? found : nullptr;
}

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD MonotonicMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<DWORD>(ms.count());
}

enum class Step { Dispatched, Quit, Idle };
enum class Scope { SentOnly, All };

// Looks the window up at call time and gives 0 when it is gone. The local shared pointer keeps the
// proc alive even if the handler destroys the window.
LRESULT CallLocked(Lock& lock, const Message& m) {
    std::shared_ptr<Window> window = FindLocked(m.window);
    lock.unlock();
    LRESULT result = window ? window->proc(m.window, m.msg, m.wParam, m.lParam) : 0;
    lock.lock();
    return result;
}

Step DispatchSentLocked(Lock& lock, ThreadQueue& queue) {
    SentMessage* sent = queue.sent.front();
    queue.sent.pop_front();
    // Copied so that the handler works on values of its own while the lock is open.
    Message message = sent->message;
    LRESULT result = CallLocked(lock, message);
    // A sent message is taken out of the queue before its call, so a destroy during the call cannot release
    // it.
    FinishLocked(*sent, result);
    return Step::Dispatched;
}

using TimerEntry = std::map<std::pair<HWND, std::uint64_t>, Timer>::iterator;

// Timers are ordered by key, not by time, hence the linear search. With equal due times the lowest
// window and id wins.
std::optional<TimerEntry> EarliestTimerLocked(ThreadQueue& queue) {
    if (queue.timers.empty()) return std::nullopt;
    return std::min_element(queue.timers.begin(), queue.timers.end(),
                            [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
}

Step DispatchTimerLocked(Lock& lock, TimerEntry entry) {
    const auto [window, id] = entry->first;
    Timer& timer = entry->second;
    // Set before the handler runs, while the entry is known to exist: the handler may kill the
    // timer. The next period counts from now, so missed ticks are not made up. A 10 ms timer that
    // is 35 ms late ticks once and is next due 10 ms from now.
    timer.due = Clock::now() + std::chrono::milliseconds(timer.elapseMs);
    TimerProc proc = timer.proc;
    if (State().timerTickHook) {
        // Copied because the hook may be replaced by another thread once the lock is open.
        const std::function<void(HWND, std::uint64_t)> hook = State().timerTickHook;
        lock.unlock();
        hook(window, id);
        lock.lock();
    }
    if (proc) {
        lock.unlock();
        proc(window, WM_TIMER, id, MonotonicMs());
        lock.lock();
    } else {
        CallLocked(lock, Message{window, WM_TIMER, static_cast<WPARAM>(id), 0});
    }
    return Step::Dispatched;
}

// Handles one message in Windows order. Timers count only when due at or before dueBy.
Step DispatchNextLocked(Lock& lock, ThreadQueue& queue, Scope scope, Clock::time_point dueBy) {
    if (!queue.sent.empty()) return DispatchSentLocked(lock, queue);
    if (scope == Scope::SentOnly) return Step::Idle;
    if (!queue.posted.empty()) {
        Message message = queue.posted.front();
        queue.posted.pop_front();
        CallLocked(lock, message);
        return Step::Dispatched;
    }
    // Tested after the sent and posted messages but before the timers: queued messages are still
    // handled before a loop ends, while due ticks are not.
    if (queue.quitRequested) return Step::Quit;
    std::optional<TimerEntry> timer = EarliestTimerLocked(queue);
    if (timer && (*timer)->second.due <= dueBy) return DispatchTimerLocked(lock, *timer);
    return Step::Idle;
}

// Sleeps until woken, the next timer is due (when timers count) or the deadline passes.
void WaitLocked(Lock& lock, ThreadQueue& queue, Scope scope, std::optional<Clock::time_point> deadline) {
    std::optional<Clock::time_point> until = deadline;
    if (scope == Scope::All) {
        std::optional<TimerEntry> timer = EarliestTimerLocked(queue);
        if (timer && (!until || (*timer)->second.due < *until)) until = (*timer)->second.due;
    }
    if (until) {
        queue.wake.wait_until(lock, *until);
    } else {
        queue.wake.wait(lock);
    }
}

// An empty result means no limit.
std::optional<Clock::time_point> DeadlineAfter(int timeoutMs) {
    if (timeoutMs < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Like Windows, a window thread blocked in a send still handles what other threads send to it.
void WaitForReplyLocked(Lock& lock, SentMessage& sent) {
    if (!sent.sender) {
        State().sentFinished.wait(lock, [&sent] { return sent.finished; });
        return;
    }
    // Handles sends only; posted messages and timers stay queued. This keeps two threads from
    // blocking each other: if A sends to B and B's handler sends to A, A handles that message
    // here, B gets its result and can then finish A's.
    while (!sent.finished) {
        if (sent.sender->sent.empty()) {
            sent.sender->wake.wait(lock);
        } else {
            DispatchSentLocked(lock, *sent.sender);
        }
    }
}

}  // namespace

HWND CreateHiddenWindow(WindowProc proc, DiscardProc discard) {
    if (!proc) return 0;
    // Must come before the lock below, because creating the queue locks the same mutex.
    ThreadQueue& queue = CurrentQueue();
    auto window = std::make_shared<Window>();
    window->owner = &queue;
    window->proc = std::move(proc);
    window->discard = std::move(discard);
    Lock lock(State().mutex);
    window->handle = State().nextWindow++;
    State().windows.emplace(window->handle, window);
    return window->handle;
}

bool DestroyWindow(HWND window) {
    Lock lock(State().mutex);
    if (!FindOwnLocked(window)) return false;
    DestroyWindowLocked(lock, window);
    return true;
}

bool IsWindow(HWND window) {
    Lock lock(State().mutex);
    return FindLocked(window) != nullptr;
}

// Success means queued, not handled: a window destroyed later passes the message to its discard
// proc.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    Lock lock(State().mutex);
    std::shared_ptr<Window> target = FindLocked(window);
    if (!target) return false;
    target->owner->posted.push_back(Message{window, msg, wParam, lParam});
    ++target->owner->postedTotal;
    target->owner->wake.notify_all();
    return true;
}

// Does not create a queue, so a thread that never needed one simply gets 0.
std::size_t PostedMessagesWaiting() {
    Lock lock(State().mutex);
    const ThreadQueue* queue = CurrentQueueIfAny();
    return queue != nullptr ? queue->posted.size() : 0;
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool* accepted) {
    Lock lock(State().mutex);
    std::shared_ptr<Window> target = FindLocked(window);
    if (accepted) *accepted = target != nullptr;
    if (!target) return 0;
    if (target->owner == CurrentQueueIfAny()) {
        // The handler may post, send or destroy windows, each of which takes the lock. The local
        // target keeps the proc alive meanwhile.
        lock.unlock();
        return target->proc(window, msg, wParam, lParam);
    }
    // The address of this local goes into the receiver's queue, so the function must not return
    // before the reply wait has seen finished.
    SentMessage sent{Message{window, msg, wParam, lParam}, CurrentQueueIfAny()};
    target->owner->sent.push_back(&sent);
    target->owner->wake.notify_all();
    // The receiver cannot have taken the message yet, because the lock is still held.
    if (State().sendQueuedHook) State().sendQueuedHook(window);
    WaitForReplyLocked(lock, sent);
    return sent.result;
}

std::uint64_t SetTimer(HWND window, std::uint64_t id, UINT elapseMs, TimerProc proc) {
    Lock lock(State().mutex);
    std::shared_ptr<Window> target = FindOwnLocked(window);
    if (!target || id == 0) return 0;
    // Creates the entry or reuses the existing one, which is how a repeated id replaces its timer.
    // No wake-up is needed: only the owning thread gets here, so it is not asleep in its loop.
    Timer& timer = target->owner->timers[{window, id}];
    // Periods of 0 or 3 ms both become 10 ms.
    timer.elapseMs = std::max(elapseMs, USER_TIMER_MINIMUM);
    timer.proc = proc;
    timer.due = Clock::now() + std::chrono::milliseconds(timer.elapseMs);
    return id;
}

bool KillTimer(HWND window, std::uint64_t id) {
    Lock lock(State().mutex);
    std::shared_ptr<Window> target = FindOwnLocked(window);
    return target && target->owner->timers.erase({window, id}) > 0;
}

void SetSendQueuedHookForTest(std::function<void(HWND)> hook) {
    Lock lock(State().mutex);
    State().sendQueuedHook = std::move(hook);
}

void SetTimerTickHookForTest(std::function<void(HWND, std::uint64_t)> hook) {
    Lock lock(State().mutex);
    State().timerTickHook = std::move(hook);
}

std::uint64_t PostedCountForTest(ThreadHandle thread) {
    Lock lock(State().mutex);
    auto found = State().threads.find(thread);
    return found == State().threads.end() ? 0 : found->second->postedTotal;
}

bool MakeTimerOverdueForTest(HWND window, std::uint64_t id, UINT overdueMs) {
    Lock lock(State().mutex);
    std::shared_ptr<Window> target = FindOwnLocked(window);
    if (!target) return false;
    auto timer = target->owner->timers.find({window, id});
    if (timer == target->owner->timers.end()) return false;
    // Only the due time changes; the period stays, and the tick is handled the next time the
    // thread dispatches timers.
    timer->second.due = Clock::now() - std::chrono::milliseconds(overdueMs);
    return true;
}

ThreadHandle CurrentThread() {
    return CurrentQueue().handle;
}

int RunMessageLoop() {
    ThreadQueue& queue = CurrentQueue();
    Lock lock(State().mutex);
    for (;;) {
        // Takes a fresh time for each step, so timers that fall due while handlers run are seen
        // without sleeping first.
        Step step = DispatchNextLocked(lock, queue, Scope::All, Clock::now());
        if (step == Step::Quit) {
            // Uses up the request, so a later loop on this thread does not end at once.
            queue.quitRequested = false;
            return queue.quitCode;
        }
        if (step == Step::Idle) WaitLocked(lock, queue, Scope::All, std::nullopt);
    }
}

void PostQuitMessage(int code) {
    RequestQuit(CurrentThread(), code);
}

// A second request before the loop sees the first overwrites its code.
bool RequestQuit(ThreadHandle thread, int code) {
    Lock lock(State().mutex);
    auto found = State().threads.find(thread);
    if (found == State().threads.end()) return false;
    found->second->quitRequested = true;
    found->second->quitCode = code;
    found->second->wake.notify_all();
    return true;
}

bool RunPending() {
    ThreadQueue& queue = CurrentQueue();
    // Fixed before the loop: a handled tick is rescheduled at least 10 ms ahead, past this time,
    // and so cannot come up again in this call. Posted messages have no such bound; one posted by
    // a handler is still dispatched here.
    const Clock::time_point now = Clock::now();
    bool any = false;
    Lock lock(State().mutex);
    while (DispatchNextLocked(lock, queue, Scope::All, now) == Step::Dispatched) any = true;
    return any;
}

Event::~Event() = default;

void Event::Set() {
    Lock lock(State().mutex);
    m_set = true;
    State().eventSet.notify_all();
    // Threads in WaitForEventDispatchingSent sleep on their queue, not on eventSet, and the event
    // does not know which they are, so every queue is woken.
    for (auto& [handle, queue] : State().threads) queue->wake.notify_all();
}

void Event::Reset() {
    Lock lock(State().mutex);
    m_set = false;
}

bool Event::IsSet() const {
    Lock lock(State().mutex);
    return m_set;
}

// Sends to this thread's windows stay unhandled during the wait, so their senders block until it
// dispatches again.
bool Event::Wait(int timeoutMs) const {
    Lock lock(State().mutex);
    auto isSet = [this] { return m_set; };
    if (timeoutMs < 0) {
        State().eventSet.wait(lock, isSet);
        return true;
    }
    return State().eventSet.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet);
}

bool WaitForEventDispatchingSent(Event& event, int timeoutMs) {
    ThreadQueue& queue = CurrentQueue();
    const std::optional<Clock::time_point> deadline = DeadlineAfter(timeoutMs);
    Lock lock(State().mutex);
    for (;;) {
        // Tested first on every round, so an event that is already set wins over queued sends and
        // over an expired deadline.
        if (WindowThreadAccess::Flag(event)) return true;
        if (DispatchNextLocked(lock, queue, Scope::SentOnly, Clock::now()) == Step::Dispatched) continue;
        // Reached only when no send is waiting, so a timeout of 0 still handles the sends already
        // queued.
        if (deadline && Clock::now() >= *deadline) return false;
        WaitLocked(lock, queue, Scope::SentOnly, deadline);
    }
}

}  // namespace platform
