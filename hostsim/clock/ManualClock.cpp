/*
 * Steps simulated time by hand: Advance sets the clock to each task's due time before running it,
 * then to the target.
 */
#include "hostsim/clock/ManualClock.h"

#include <algorithm>

namespace hostsim {

SimClock::TaskId ManualClock::After(std::int64_t delayMs, Task task) {
    return m_tasks.Add(NowMs() + std::max<std::int64_t>(delayMs, 0), std::move(task)).id;
}

bool ManualClock::Cancel(TaskId id) {
    return m_tasks.Cancel(id);
}

int ManualClock::Advance(std::int64_t ms) {
    const std::int64_t target = NowMs() + std::max<std::int64_t>(ms, 0);
    int ran = 0;
    while (auto due = m_tasks.TakeDue(target)) {
        // The maximum keeps time from going back when another thread queued against an earlier
        // reading.
        m_now.store(std::max(m_now.load(), due->first));
        due->second();
        ++ran;
    }
    m_now.store(target);
    return ran;
}

}  // namespace hostsim
