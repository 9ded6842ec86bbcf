#pragma once
// A clock that moves only when a test steps it: Advance runs, on the calling thread, every task that falls
// due on the way, each at its own due time, so market and broker tests step time without sleeping.
#include <atomic>

#include "hostsim/clock/SimClock.h"
#include "hostsim/clock/TaskQueue.h"

namespace hostsim {

class ManualClock : public SimClock {
public:
    std::int64_t NowMs() const override { return m_now.load(); }
    TaskId After(std::int64_t delayMs, Task task) override;
    bool Cancel(TaskId id) override;

    // Moves time forward by ms (negative counts as 0), running the tasks due meanwhile, also those the tasks
    // schedule within the step. Returns how many tasks ran. Only one thread steps the clock.
    int Advance(std::int64_t ms);
    // Runs the tasks due now without moving time.
    int RunDue() { return Advance(0); }
    bool HasPending() const { return !m_tasks.Empty(); }

private:
    std::atomic<std::int64_t> m_now{0};
    TaskQueue m_tasks;
};

}  // namespace hostsim
