#pragma once
// Hidden "windows" with thread affinity, the stand-in for window messages and timers.
//
// Each thread that creates a window (or asks for CurrentThread) gets a message queue. Posted messages and
// timer ticks are handled only by the owning thread while it runs RunMessageLoop or RunPending; messages sent
// from another thread are also handled while it waits in WaitForEventDispatchingSent. Dispatch order: sent
// messages, then posted ones in order, then due timer ticks (a timer never has more than one tick pending).
// Window handles, thread handles and timer instances come from 64-bit counters and are never reused.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/WinTypes.h"

namespace platform {

using HWND = std::uint64_t;  // 0 = no window
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ThreadHandle = std::uint64_t;  // 0 = no thread

inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT USER_TIMER_MINIMUM = 10;  // shorter periods are raised to this

using WindowProc = std::function<LRESULT(HWND, UINT msg, WPARAM, LPARAM)>;
// Called on the owning thread for every posted or sent message the window drops because it is destroyed
// before handling it, so the owner can free the message's payload. May be empty.
using DiscardProc = std::function<void(HWND, UINT msg, WPARAM, LPARAM)>;
// Timer callback; time is a 32-bit millisecond count of the monotonic clock.
using TimerProc = void (*)(HWND, UINT msg, std::uint64_t timerId, DWORD time);

// The window belongs to the calling thread. Returns 0 when proc is empty.
HWND CreateHiddenWindow(WindowProc proc, DiscardProc discard = {});
// Only the owning thread may destroy a window. Drops (and reports to the discard proc) the messages still
// queued for it, releases senders waiting on it with result 0 and kills its timers.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// Any thread; false when the window does not exist (the caller keeps the payload).
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The posted messages waiting in the calling thread's queue.
std::size_t PostedMessagesWaiting();
// On the owning thread a direct call; from another thread blocks until the owner has handled it and returns
// the handler's result. While blocked, a sender that owns windows itself handles messages sent to them.
// Returns 0 when the window does not exist or is destroyed before handling the message. accepted (optional)
// tells whether the window took the message (handled, or dropped through its discard proc); when false
// nothing was delivered and the caller keeps the payload.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool* accepted = nullptr);

// Periodic timer on a window of the calling thread; setting an existing id replaces that timer (new period,
// counted from now). proc null: the window proc gets WM_TIMER with wParam = id. Returns id, or 0 on failure
// (no such window, not the owning thread, id 0).
std::uint64_t SetTimer(HWND window, std::uint64_t id, UINT elapseMs, TimerProc proc);
bool KillTimer(HWND window, std::uint64_t id);

// The calling thread's handle (its queue is created if needed).
ThreadHandle CurrentThread();
// Runs the calling thread's loop until a quit is requested; returns the quit code.
int RunMessageLoop();
// Asks the calling thread's message loop to end.
void PostQuitMessage(int code);
// Any thread (not from inside a signal handler: use a thread that waits for signals). A request made before
// the loop runs ends the next loop at once. False when the thread is gone.
bool RequestQuit(ThreadHandle thread, int code);
// Dispatches everything due now (each due timer at most once) and returns; true when anything was dispatched.
// A pending quit request stays pending for the enclosing message loop.
bool RunPending();

// Test seam: called on the sending thread (under the layer's lock, so it must not call back into it) each
// time a cross-thread send has been queued for its window. Empty function removes it.
void SetSendQueuedHookForTest(std::function<void(HWND)> hook);
// Test seam: how many messages were posted to the thread's windows so far (0 for a thread that is gone).
std::uint64_t PostedCountForTest(ThreadHandle thread);
// Test seam: makes a timer of a window of the calling thread overdue by overdueMs, as if its tick had been
// due that long ago. False when the window or the timer does not exist.
bool MakeTimerOverdueForTest(HWND window, std::uint64_t id, UINT overdueMs);
// Test seam: called on the owning thread, outside the layer's lock, just before a timer's tick is handled,
// so that a test can wait for a tick instead of for a while. Empty function removes it.
void SetTimerTickHookForTest(std::function<void(HWND, std::uint64_t id)> hook);

// Manual-reset event, settable from any thread.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    void Set();
    void Reset();
    bool IsSet() const;
    // Plain wait on any thread (no dispatching); false on timeout. timeoutMs < 0 waits without limit.
    bool Wait(int timeoutMs) const;

private:
    friend struct WindowThreadAccess;
    bool m_set = false;
};

// On the calling thread: handles only messages sent to its windows until the event is set or timeoutMs has
// passed (timeoutMs < 0: no limit). True when the event was set.
bool WaitForEventDispatchingSent(Event& event, int timeoutMs);

}  // namespace platform
