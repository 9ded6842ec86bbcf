#include "hostsim/clock/TaskQueue.h"

namespace hostsim {

TaskQueue::Added TaskQueue::Add(std::int64_t dueMs, SimClock::Task task) {
    std::lock_guard<std::mutex> guard(m_lock);
    const SimClock::TaskId id = ++m_lastId;
    m_tasks.emplace(Key{dueMs, id}, std::move(task));
    m_dueOf.emplace(id, dueMs);
    return Added{id, m_tasks.begin()->first.second == id};
}

bool TaskQueue::Cancel(SimClock::TaskId id) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_dueOf.find(id);
    if (found == m_dueOf.end()) {
        return false;
    }
    m_tasks.erase(Key{found->second, id});
    m_dueOf.erase(found);
    return true;
}

std::optional<std::int64_t> TaskQueue::NextDue() const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_tasks.empty()) {
        return std::nullopt;
    }
    return m_tasks.begin()->first.first;
}

std::optional<std::pair<std::int64_t, SimClock::Task>> TaskQueue::TakeDue(std::int64_t nowMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_tasks.empty() || m_tasks.begin()->first.first > nowMs) {
        return std::nullopt;
    }
    auto first = m_tasks.begin();
    std::pair<std::int64_t, SimClock::Task> taken{first->first.first, std::move(first->second)};
    m_dueOf.erase(first->first.second);
    m_tasks.erase(first);
    return taken;
}

bool TaskQueue::Empty() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.empty();
}

}  // namespace hostsim
