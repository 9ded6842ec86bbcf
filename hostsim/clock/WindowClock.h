#pragma once
// The program's clock: milliseconds of the monotonic clock, with tasks run by the thread that called Start
// (the host's main thread, which runs the message loop the plug-in's windows live on). One platform timer is
// set to the next due task, so nothing fires while no task is pending.
#include <atomic>
#include <chrono>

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
    static constexpr UINT kRearmMessage = platform::WM_USER + 2;
    static constexpr std::uint64_t kTimerId = 1;

    platform::LRESULT Handle(UINT message);
    void RunDueTasks();
    void ArmForNextTask();

    const std::chrono::steady_clock::time_point m_origin;
    TaskQueue m_tasks;
    std::atomic<platform::HWND> m_window{0};
};

}  // namespace hostsim
