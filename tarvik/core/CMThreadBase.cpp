/*
 * Runs one thread at a time and ends it by request: Start launches ThreadProc and waits for its
 * started event, Stop sets the exit event and waits for the finished one. m_running tells whether
 * Run is still going, while the thread object stays joinable until someone joins it.
 */
#include "tarvik/core/CMThreadBase.h"

#include <system_error>

namespace CMHelper {

CCMThreadBase::~CCMThreadBase() {
    StopAndJoin(kDestructorStopLimitMs);
}

void CCMThreadBase::StopAndJoin(int limitMs) {
    Stop(limitMs);
    std::lock_guard<std::mutex> guard(m_threadLock);
    if (m_thread.joinable()) m_thread.join();
}

bool CCMThreadBase::Start() {
    std::lock_guard<std::mutex> guard(m_threadLock);
    if (m_running.load()) return false;
    if (m_thread.joinable()) m_thread.join();  // a thread that ended on its own
    m_exitEvent.Reset();
    m_startedEvent.Reset();
    m_finishedEvent.Reset();
    // Set before the thread exists; set afterwards, it could overwrite the false of a Run that
    // ended at once.
    m_running.store(true);
    try {
        m_thread = std::thread(&CCMThreadBase::ThreadProc, this);
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    m_startedEvent.Wait(-1);
    m_startedEvent.Reset();
    return true;
}

unsigned CCMThreadBase::ThreadProc(CCMThreadBase* self) {
    self->m_startedEvent.Set();
    const unsigned result = self->Run();
    // Cleared before the event is set, because JoinEnded, called by the woken Stop, skips a thread
    // still marked running.
    self->m_running.store(false);
    self->m_finishedEvent.Set();
    return result;
}

bool CCMThreadBase::Stop(int limitMs) {
    if (!m_running.load()) {
        JoinEnded();
        return true;
    }
    m_exitEvent.Set();
    if (!m_finishedEvent.Wait(limitMs)) return false;
    m_finishedEvent.Reset();
    JoinEnded();
    return true;
}

void CCMThreadBase::JoinEnded() {
    std::lock_guard<std::mutex> guard(m_threadLock);
    if (m_thread.joinable() && !m_running.load()) m_thread.join();
}

}  // namespace CMHelper
