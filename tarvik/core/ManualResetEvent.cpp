/*
 * Guards one flag with a mutex and wakes waiters through a condition variable; a wait leaves the
 * flag set, so one Set releases every later wait until Reset.
 */
#include "tarvik/core/ManualResetEvent.h"

#include <chrono>

void CManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = true;
    }
    // Notifying after the lock is released spares woken threads from blocking on it at once.
    m_changed.notify_all();
}

void CManualResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_set = false;
}

bool CManualResetEvent::IsSet() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_set;
}

bool CManualResetEvent::Wait(int timeoutMs) const {
    std::unique_lock<std::mutex> guard(m_lock);
    if (timeoutMs < 0) {
        // The predicate covers a flag set before the wait began as well as spurious wake-ups. A
        // waiter that wakes after a quick Reset goes on waiting.
        m_changed.wait(guard, [this] { return m_set; });
        return true;
    }
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
}
