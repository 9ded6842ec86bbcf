#pragma once
// An event that stays set until it is reset, settable from any thread; waits block on a condition variable.
#include <condition_variable>
#include <mutex>

class CManualResetEvent {
public:
    CManualResetEvent() = default;
    CManualResetEvent(const CManualResetEvent&) = delete;
    CManualResetEvent& operator=(const CManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // False on time-out; timeoutMs < 0 waits without limit.
    bool Wait(int timeoutMs) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};
