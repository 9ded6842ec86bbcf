#pragma once
// Queues the parsed batches of the stock files in four buckets (one per writer thread, a database file
// always in the same one) and tracks per stock file how many of its batches are done. The parse thread
// collects the finished stock files and writes their download records; a file whose load or any of whose
// writes failed gets no record, so it is fetched or imported again.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/CriticalSection.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/PoolTaskDispatcher.h"
#include "tarvik/core/StockFileWriteJob.h"
#include "tarvik/core/TaskBucket.h"
#include "tarvik/core/ThreadPoolManager.h"

class CHistDataKLRecord;
class CHistDataExrRecord;

// Names of the stock files whose jobs finished: written (and recorded) or failed (not recorded).
struct FinishedWriteJobs {
    std::vector<std::wstring> written;
    std::vector<std::wstring> failed;
};

class CWriteDbTaskMgr : public IPoolTaskDispatcher {
public:
    CWriteDbTaskMgr();
    ~CWriteDbTaskMgr() override;
    CWriteDbTaskMgr(const CWriteDbTaskMgr&) = delete;
    CWriteDbTaskMgr& operator=(const CWriteDbTaskMgr&) = delete;

    // Parse thread. loaded false: the stock file failed to load; its rows are still written, but it gets
    // no record. The batches are moved out.
    void AddKLTasks(const HistDataMetaItem& meta, std::vector<KLineDbBatch>& batches, bool loaded = true);
    void AddExrTasks(const HistDataMetaItem& meta, std::vector<ExRightDbBatch>& batches, bool loaded = true);
    int GetPendingJobCount(int* finished);
    void CollectFinishedJobs(FinishedWriteJobs& names);
    // Waits up to timeoutMs until a batch has been done since `seen` (the value of GetDoneSequence taken
    // before), or WakeWaiters is called. False on time-out.
    bool WaitForBatchDone(unsigned seen, int timeoutMs);
    unsigned GetDoneSequence();
    void WakeWaiters();

    // Writer threads.
    void GetTask(int workerIndex, IPoolTaskBase** out) override;
    void OnTaskDone(int workerIndex, IPoolTaskBase* task, bool result) override;

    // Buckets (under the lock).
    void OnKLBatchDone(const std::wstring& name, int count, bool result);
    void OnExrBatchDone(const std::wstring& name, int count, bool result);
    int NextKLTaskId() { return ++m_klTaskCounter; }
    int NextExrTaskId() { return ++m_exrTaskCounter; }

    void SetRecords(CHistDataKLRecord* klRecord, CHistDataExrRecord* exrRecord);
    void SetStop(bool stop) { m_stop.store(stop); }
    bool IsStop() const { return m_stop.load(); }
    void StartPool();
    // Sets the stop flag of the manager and of every bucket, then stops the pool (never under the lock:
    // a writer reports its last task done before it ends).
    void StopAll();
    // StopAll, then waits without limit for every writer to end (a late one finishes its one transaction).
    // Subclasses whose overrides the writers call must run this first in their destructor.
    void StopAndWaitForWriters();

    int RunningWriterCount() const { return m_pool.RunningWorkerCount(); }

private:
    using JobMap = std::map<std::wstring, StockFileWriteJob>;

    template <class Batch, class AddJob>
    void AddTasks(JobMap& jobs, const HistDataMetaItem& meta, std::vector<Batch>& batches, bool loaded,
                  AddJob addJob);
    void CountBatchDone(JobMap& jobs, const std::wstring& name, int count, bool result);
    template <class Store>
    void CollectFrom(JobMap& jobs, Store store, const wchar_t* logFormat, FinishedWriteJobs& names);
    void NotifyBatchDone();

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_exrTaskCounter{100};
    std::atomic<int> m_klTaskCounter{1000000};
    CHistDataKLRecord* m_klRecord = nullptr;
    CHistDataExrRecord* m_exrRecord = nullptr;

    CCriticalSection m_lock;
    JobMap m_klJobs;
    JobMap m_exrJobs;
    std::vector<std::unique_ptr<CTaskBucket>> m_buckets;
    CThreadPoolManager m_pool;  // last: its workers end before anything they use goes

    std::mutex m_doneLock;
    std::condition_variable m_doneChanged;
    unsigned m_doneSequence = 0;
    unsigned m_wakeSequence = 0;
};
