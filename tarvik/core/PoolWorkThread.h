#pragma once
// One writer thread of the pool: every 50 ms it asks its dispatcher for a task of its own bucket and runs it.
#include <atomic>
#include <mutex>

#include "tarvik/core/CMThreadBase.h"
#include "tarvik/core/PoolTaskDispatcher.h"
#include "tarvik/core/PoolTaskExecQuery.h"

class CPoolWorkThread : public CMHelper::CCMThreadBase, public IPoolTaskExecQuery {
public:
    CPoolWorkThread() = default;
    ~CPoolWorkThread() override;

    void SetWorkerIndex(int index) { m_index = index; }
    int GetWorkerIndex() const { return m_index; }
    void SetDispatcher(IPoolTaskDispatcher* dispatcher);
    void SetStop(bool stop) { m_stop.store(stop); }
    bool IsStop() override { return m_stop.load(); }

protected:
    unsigned Run() override;

private:
    IPoolTaskDispatcher* GetDispatcher();
    // False when the thread must end.
    bool RunOnePass();

    std::atomic<bool> m_stop{false};
    int m_index = -1;
    std::mutex m_dispatcherLock;
    IPoolTaskDispatcher* m_dispatcher = nullptr;
};
