#pragma once
// The program's clock: milliseconds of the monotonic clock, with tasks run by the thread that called Start
// (the host's main thread, which runs the message loop the plug-in's windows live on). An alarm thread of the
// clock sleeps until the next due task and then posts one message to the clock's window; the platform timer
// is not used, since it stretches every wait below its 10 ms minimum and a task due in 1 ms would wait 10.
// Nothing wakes while no task is due.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "hostsim/clock/SimClock.h"
#include "hostsim/clock/TaskQueue.h"
#include "platform/WindowThread.h"

namespace hostsim {

class WindowClock : public SimClock {
public:
    WindowClock();
    WindowClock(const WindowClock&) = delete;
    WindowClock& operator=(const WindowClock&) = delete;
    // Stops the clock when Stop has not run; that must then happen on the owning thread.
    ~WindowClock() override;

    std::int64_t NowMs() const override;
    TaskId After(std::int64_t delayMs, Task task) override;
    bool Cancel(TaskId id) override;

    // On the thread whose message loop is to run the tasks; tasks scheduled earlier run from then on.
    // False when the clock already runs or no window could be made.
    bool Start();
    // On the owning thread: no task runs any more (the pending ones stay queued).
    void Stop();
    bool IsRunning() const { return m_window.load() != 0; }

private:
    static constexpr UINT kRunDueMessage = platform::WM_USER + 1;

    platform::LRESULT Handle(UINT message);
    // Any thread: one message to the window, unless one is waiting there already.
    void PostRunDue();
    void RunDueTasks();
    // Owning thread, after running what was due: a message now when the next task is already due, else the
    // alarm at its due time.
    void ArmForNextTask();
    // Any thread: the alarm rings at dueMs unless it rings earlier already.
    void AlarmNoLaterThan(std::int64_t dueMs);
    // Caller holds guard on the alarm's lock; lets it go. Wakes the alarm thread only when it sleeps past
    // dueMs.
    void SetAlarmLocked(std::unique_lock<std::mutex>& guard, std::optional<std::int64_t> dueMs);
    void AlarmLoop();
    void StopAlarm();

    const std::chrono::steady_clock::time_point m_origin;
    TaskQueue m_tasks;
    std::atomic<platform::HWND> m_window{0};
    std::atomic<bool> m_runDuePosted{false};  // a message is waiting: the next one would find nothing

    // Taken before the queue's lock, so that a task added meanwhile is either seen by ArmForNextTask or
    // moves the alarm itself.
    std::mutex m_alarmLock;
    std::condition_variable m_alarmChanged;
    std::optional<std::int64_t> m_alarmAt;  // due time the alarm thread waits for; none: nothing to wake for
    std::optional<std::int64_t> m_alarmSleepsUntil;  // when the sleeping alarm thread wakes; none: when woken
    bool m_alarmStopping = false;
    std::thread m_alarm;
};

}  // namespace hostsim
