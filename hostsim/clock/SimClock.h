#pragma once
// The time the simulated market and broker live on. The program drives it from a timer on the host's main
// thread (WindowClock); tests step it by hand (ManualClock). Tasks run on the thread that drives the clock,
// one at a time, in the order of their due times (equal times in the order they were scheduled).
#include <cstdint>

#include "hostsim/clock/ClockTask.h"

namespace hostsim {

class SimClock {
public:
    using TaskId = std::uint64_t;  // 0 = no task
    using Task = ClockTask;

    virtual ~SimClock() = default;

    // Milliseconds since the clock was made; never goes back. Any thread.
    virtual std::int64_t NowMs() const = 0;
    // Any thread, also from inside a task. Runs task once, delayMs from now (a negative delay counts as 0).
    virtual TaskId After(std::int64_t delayMs, Task task) = 0;
    // Any thread. A task that has not started will not run; false when it has run, runs or was cancelled.
    virtual bool Cancel(TaskId id) = 0;
};

}  // namespace hostsim
