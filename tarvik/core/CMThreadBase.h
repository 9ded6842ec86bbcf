#pragma once
// Thread base of the parse thread and the writer threads: exit, started and finished events (manual
// reset) and one thread running Run().
//
// A thread that has not ended within the limit given to Stop is no longer waited for there, but it is never
// ended from outside: the object (and what its Run uses) must outlive it, so the destructor waits for it
// without limit after its own 3000 ms stop. Every long loop of our threads tests an exit flag, and a writer
// ends after the one transaction it runs, so this last wait is short.
#include <atomic>
#include <mutex>
#include <thread>

#include "tarvik/core/ManualResetEvent.h"

namespace CMHelper {

class CCMThreadBase {
public:
    CCMThreadBase() = default;
    virtual ~CCMThreadBase();
    CCMThreadBase(const CCMThreadBase&) = delete;
    CCMThreadBase& operator=(const CCMThreadBase&) = delete;

    // Only when no thread runs: starts one and returns once it runs Run. False when it cannot be created.
    bool Start();
    // Signals exit and waits up to limitMs for the thread to end. True when no thread runs afterwards.
    bool Stop(int limitMs);
    bool IsRunning() const { return m_running.load(); }

protected:
    // How long a destructor lets its thread end before it waits without limit.
    static constexpr int kDestructorStopLimitMs = 3000;

    // Subclasses whose Run uses their own members call this first in their destructor.
    void StopAndJoin(int limitMs);

    virtual unsigned Run() = 0;

    CManualResetEvent m_exitEvent;
    CManualResetEvent m_startedEvent;
    CManualResetEvent m_finishedEvent;

private:
    static unsigned ThreadProc(CCMThreadBase* self);
    void JoinEnded();

    std::mutex m_threadLock;  // guards m_thread against Start/Stop/join from two threads
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

}  // namespace CMHelper
