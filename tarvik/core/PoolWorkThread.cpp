/*
 * Polls the dispatcher between short waits on the exit event, runs the task it gets and hands it
 * back with the result. The dispatcher pointer is copied under its lock, which is not held while a
 * task runs.
 */
#include "tarvik/core/PoolWorkThread.h"

namespace {
constexpr int kPassWaitMs = 50;
}

CPoolWorkThread::~CPoolWorkThread() {
    // The thread runs Run and uses members of this class, so it must be stopped before they are
    // destroyed; the base destructor would be too late.
    StopAndJoin(kDestructorStopLimitMs);
}

void CPoolWorkThread::SetDispatcher(IPoolTaskDispatcher* dispatcher) {
    std::lock_guard<std::mutex> guard(m_dispatcherLock);
    m_dispatcher = dispatcher;
}

IPoolTaskDispatcher* CPoolWorkThread::GetDispatcher() {
    std::lock_guard<std::mutex> guard(m_dispatcherLock);
    return m_dispatcher;
}

unsigned CPoolWorkThread::Run() {
    while (!m_exitEvent.Wait(kPassWaitMs)) {
        if (!RunOnePass()) return 0;
    }
    m_exitEvent.Reset();
    return 0;
}

bool CPoolWorkThread::RunOnePass() {
    if (IsStop()) return false;
    IPoolTaskDispatcher* dispatcher = GetDispatcher();
    if (!dispatcher) return true;
    IPoolTaskBase* task = nullptr;
    dispatcher->GetTask(m_index, &task);
    if (!task) return true;
    const bool result = task->Exec(this);
    // A failed task is reported too. The dispatcher frees the task, so it must not be touched
    // after this call.
    dispatcher->OnTaskDone(m_index, task, result);
    return !IsStop();
}
