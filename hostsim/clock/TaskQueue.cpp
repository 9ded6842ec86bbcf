/*
 * Orders small heap entries while the tasks themselves stay put in m_slots, each entry naming its
 * slot. Adding fills a freed slot before growing the vector; taking or cancelling removes the
 * entry and frees the slot. The public methods lock for themselves, so code that holds m_lock must
 * not call them.
 */
#include "hostsim/clock/TaskQueue.h"

#include <algorithm>
#include <limits>

namespace hostsim {

TaskQueue::Added TaskQueue::Add(std::int64_t dueMs, SimClock::Task task) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Ids start at 1, which leaves 0 to mean no task.
    const SimClock::TaskId id = ++m_lastId;
    std::uint32_t slot;
    if (m_freeSlots.empty()) {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.push_back(std::move(task));
    } else {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_slots[slot] = std::move(task);
    }
    m_heap.push_back(Pending{dueMs, id, slot});
    std::push_heap(m_heap.begin(), m_heap.end(), &TaskQueue::Later);
    // Equal due times keep the lower id in front, so a second task due at 50 reports false.
    return Added{id, m_heap.front().id == id};
}

SimClock::Task TaskQueue::TakeSlotLocked(std::uint32_t slot) {
    SimClock::Task task = std::move(m_slots[slot]);
    m_freeSlots.push_back(slot);
    return task;
}

bool TaskQueue::Cancel(SimClock::TaskId id) {
    // Declared before the guard and so destroyed after the unlock: destroying the callable may run
    // code that comes back to this queue.
    SimClock::Task cancelled;
    std::lock_guard<std::mutex> guard(m_lock);
    auto found =
        std::find_if(m_heap.begin(), m_heap.end(), [id](const Pending& one) { return one.id == id; });
    if (found == m_heap.end()) {
        return false;
    }
    cancelled = TakeSlotLocked(found->slot);
    *found = m_heap.back();
    m_heap.pop_back();
    // The last entry now fills the gap and may belong higher or lower, so the heap is rebuilt.
    std::make_heap(m_heap.begin(), m_heap.end(), &TaskQueue::Later);
    return true;
}

std::optional<std::int64_t> TaskQueue::NextDue() const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_heap.empty()) {
        return std::nullopt;
    }
    return m_heap.front().dueMs;
}

std::optional<std::pair<std::int64_t, SimClock::Task>> TaskQueue::TakeDue(std::int64_t nowMs) {
    // The largest id shuts no task out, which leaves the due time as the only test.
    return TakeDueAddedBy(nowMs, std::numeric_limits<SimClock::TaskId>::max());
}

// A task added after lastId is due no earlier than nowMs, so it comes after every task due by then that
// was added before it: once the first one is such a task, none of the others is due.
std::optional<std::pair<std::int64_t, SimClock::Task>> TaskQueue::TakeDueAddedBy(std::int64_t nowMs,
                                                                                 SimClock::TaskId lastId) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_heap.empty() || m_heap.front().dueMs > nowMs || m_heap.front().id > lastId) {
        return std::nullopt;
    }
    std::pop_heap(m_heap.begin(), m_heap.end(), &TaskQueue::Later);
    const Pending first = m_heap.back();
    m_heap.pop_back();
    return std::pair<std::int64_t, SimClock::Task>{first.dueMs, TakeSlotLocked(first.slot)};
}

SimClock::TaskId TaskQueue::LastAdded() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastId;
}

bool TaskQueue::Empty() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_heap.empty();
}

}  // namespace hostsim
