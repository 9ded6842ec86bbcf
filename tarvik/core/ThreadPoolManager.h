#pragma once
// The writer pool: a fixed number of writer threads, worker i serving bucket i of its dispatcher.
#include <memory>
#include <vector>

#include "tarvik/core/PoolTaskDispatcher.h"
#include "tarvik/core/PoolWorkThread.h"

class CThreadPoolManager {
public:
    CThreadPoolManager(int workerCount, IPoolTaskDispatcher* dispatcher)
        : m_workerCount(workerCount), m_dispatcher(dispatcher) {}
    virtual ~CThreadPoolManager();
    CThreadPoolManager(const CThreadPoolManager&) = delete;
    CThreadPoolManager& operator=(const CThreadPoolManager&) = delete;

    void Start();
    // Each worker is waited for up to 3000 ms; a later one keeps running until its task is done.
    void Stop();
    // Stop, then frees the workers (each waits for its thread to end).
    void DestroyWorkers();

    bool IsStarted() const { return m_started; }
    int GetWorkerCount() const { return m_workerCount; }
    // Workers whose thread still runs.
    int RunningWorkerCount() const;

private:
    bool m_started = false;
    int m_workerCount;
    IPoolTaskDispatcher* m_dispatcher;
    std::vector<std::unique_ptr<CPoolWorkThread>> m_workers;
};
