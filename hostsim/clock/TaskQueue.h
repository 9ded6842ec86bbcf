#pragma once
// The pending tasks of a clock, ordered by due time, then by the order they were added. Thread-safe; the
// clocks take tasks out one by one and run them without holding its lock, so a task may schedule more.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "hostsim/clock/SimClock.h"

namespace hostsim {

class TaskQueue {
public:
    struct Added {
        SimClock::TaskId id;
        bool earliest;  // the new task is now the first one due
    };

    Added Add(std::int64_t dueMs, SimClock::Task task);
    bool Cancel(SimClock::TaskId id);
    std::optional<std::int64_t> NextDue() const;
    // Removes and returns the first task due at or before nowMs, with its due time; nothing when none is due.
    std::optional<std::pair<std::int64_t, SimClock::Task>> TakeDue(std::int64_t nowMs);
    bool Empty() const;

private:
    using Key = std::pair<std::int64_t, SimClock::TaskId>;

    mutable std::mutex m_lock;
    std::map<Key, SimClock::Task> m_tasks;
    std::map<SimClock::TaskId, std::int64_t> m_dueOf;
    SimClock::TaskId m_lastId = 0;
};

}  // namespace hostsim
