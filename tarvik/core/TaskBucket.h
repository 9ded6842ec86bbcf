#pragma once
// One of the four queues of the write task manager: K-line and ex-right batches of the database files that
// map to it, first in, first out. Its writer thread takes one batch at a time; the item stays queued (empty)
// until the task is reported done. Used under the manager's lock only.
#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include "tarvik/core/DbWriteJobItem.h"
#include "tarvik/core/ExrDbTask.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/KLineDbTask.h"

class CWriteDbTaskMgr;

class CTaskBucket {
public:
    CTaskBucket(int index, CWriteDbTaskMgr* owner) : m_index(index), m_owner(owner) {}
    virtual ~CTaskBucket() = default;
    CTaskBucket(const CTaskBucket&) = delete;
    CTaskBucket& operator=(const CTaskBucket&) = delete;

    void AddKLJob(const HistDataMetaItem& meta, KLineDbBatch& batch);
    void AddExrJob(const HistDataMetaItem& meta, ExRightDbBatch& batch);
    // Null when nothing waits. The caller owns the task until it hands it to On...TaskDone.
    CKLineDbTask* PopKLTask();
    CExrDbTask* PopExrTask();
    // Frees the task and counts its batch done for its stock file.
    void OnKLTaskDone(IPoolTaskBase* task, bool result);
    void OnExrTaskDone(IPoolTaskBase* task, bool result);

    void SetStop(bool stop) { m_stop.store(stop); }
    bool IsStop() const { return m_stop.load(); }
    int GetIndex() const { return m_index; }
    size_t QueuedCount() const { return m_klQueue.size() + m_exrQueue.size(); }

private:
    template <class Task, class Batch>
    Task* PopTask(std::deque<DbWriteJobItem<Batch>>& queue, int taskId);
    // Frees the task; when it was the front item of its queue, removes that and counts the batch done.
    template <class Task, class Batch>
    void FinishTask(IPoolTaskBase* task, bool result, std::deque<DbWriteJobItem<Batch>>& queue,
                    void (CWriteDbTaskMgr::*batchDone)(const std::wstring&, int, bool));

    std::atomic<bool> m_stop{false};
    int m_index;
    CWriteDbTaskMgr* m_owner;
    std::deque<DbWriteJobItem<KLineDbBatch>> m_klQueue;
    std::deque<DbWriteJobItem<ExRightDbBatch>> m_exrQueue;
};
