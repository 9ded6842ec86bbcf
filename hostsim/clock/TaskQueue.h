#pragma once
// The pending tasks of a clock, ordered by due time, then by the order they were added. Thread-safe; the
// clocks take tasks out one by one and run them without holding its lock, so a task may schedule more.
// A binary heap of small entries over task slots that are reused: adding and taking a task allocates
// nothing once the queue has grown to its working size.
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "hostsim/clock/SimClock.h"

namespace hostsim {

class TaskQueue {
public:
    struct Added {
        SimClock::TaskId id;
        bool earliest;  // the new task is now the first one due
    };

    Added Add(std::int64_t dueMs, SimClock::Task task);
    // Looks through every pending task: only tests cancel.
    bool Cancel(SimClock::TaskId id);
    std::optional<std::int64_t> NextDue() const;
    // Removes and returns the first task due at or before nowMs, with its due time; nothing when none is due.
    std::optional<std::pair<std::int64_t, SimClock::Task>> TakeDue(std::int64_t nowMs);
    // The same among the tasks added up to the one with id lastId (ids rise as tasks are added), where
    // lastId was read after nowMs, so that every task added after it is due at nowMs or later.
    std::optional<std::pair<std::int64_t, SimClock::Task>> TakeDueAddedBy(std::int64_t nowMs,
                                                                          SimClock::TaskId lastId);
    // The id of the task added last; 0 before the first.
    SimClock::TaskId LastAdded() const;
    bool Empty() const;

private:
    struct Pending {
        std::int64_t dueMs;
        SimClock::TaskId id;
        std::uint32_t slot;  // of the task in m_slots
    };
    // The heap's order: the entry due later (or added later) sinks.
    static bool Later(const Pending& a, const Pending& b) {
        return a.dueMs != b.dueMs ? a.dueMs > b.dueMs : a.id > b.id;
    }
    SimClock::Task TakeSlotLocked(std::uint32_t slot);

    mutable std::mutex m_lock;
    std::vector<Pending> m_heap;
    std::vector<SimClock::Task> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    SimClock::TaskId m_lastId = 0;
};

}  // namespace hostsim
