/*
 * Creates the worker threads on the first Start and reuses them after a Stop; only DestroyWorkers
 * frees them. Workers keep a plain pointer to the dispatcher, so it must outlive them.
 */
#include "tarvik/core/ThreadPoolManager.h"

namespace {
constexpr int kWorkerStopLimitMs = 3000;
}

CThreadPoolManager::~CThreadPoolManager() {
    DestroyWorkers();
}

void CThreadPoolManager::Start() {
    if (m_started || !m_dispatcher || m_workerCount <= 0) return;
    m_started = true;
    if (m_workers.empty()) {
        for (int i = 0; i < m_workerCount; ++i) {
            auto worker = std::make_unique<CPoolWorkThread>();
            worker->SetWorkerIndex(i);
            worker->SetDispatcher(m_dispatcher);
            m_workers.push_back(std::move(worker));
        }
    }
    for (auto& worker : m_workers) {
        // The stop flag left by an earlier Stop must be cleared before the thread starts, or its
        // first pass would end it.
        worker->SetStop(false);
        worker->Start();
    }
}

void CThreadPoolManager::Stop() {
    if (!m_started) return;
    m_started = false;
    // All workers are told first so that they wind down at the same time. The waits still run one
    // after another: four busy workers can hold this call for up to 12 seconds.
    for (auto& worker : m_workers) worker->SetStop(true);
    for (auto& worker : m_workers) worker->Stop(kWorkerStopLimitMs);
}

void CThreadPoolManager::DestroyWorkers() {
    Stop();
    m_workers.clear();
}

int CThreadPoolManager::RunningWorkerCount() const {
    int running = 0;
    for (const auto& worker : m_workers) running += worker->IsRunning() ? 1 : 0;
    return running;
}
