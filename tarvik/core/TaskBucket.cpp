/*
 * Queues batches per stock file and turns them into tasks for a writer thread. Popping moves the
 * data into a task but leaves the emptied item in its queue; reporting the task done removes that
 * item and tells the owner that one more batch of the file is finished. K-line and ex-right
 * batches run through the same templates on separate queues.
 */
#include "tarvik/core/TaskBucket.h"

#include <utility>

#include "tarvik/core/WriteDbTaskMgr.h"

namespace {

template <class Batch>
void Queue(std::deque<DbWriteJobItem<Batch>>& queue, const HistDataMetaItem& meta, Batch& batch) {
    // The file name is the key by which FinishTask finds the item again, so a batch without one is
    // not queued and stays with the caller.
    if (meta.FileName.empty()) return;
    DbWriteJobItem<Batch> item;
    item.batch = std::move(batch);
    item.meta = meta;
    queue.push_back(std::move(item));
}

}  // namespace

void CTaskBucket::AddKLJob(const HistDataMetaItem& meta, KLineDbBatch& batch) {
    Queue(m_klQueue, meta, batch);
}

void CTaskBucket::AddExrJob(const HistDataMetaItem& meta, ExRightDbBatch& batch) {
    Queue(m_exrQueue, meta, batch);
}

template <class Task, class Batch>
Task* CTaskBucket::PopTask(std::deque<DbWriteJobItem<Batch>>& queue, int taskId) {
    for (DbWriteJobItem<Batch>& item : queue) {
        // No stocks means the batch is already out with a task. With A handed out and B waiting,
        // the scan passes A and takes B.
        if (item.batch.stocks.empty()) continue;
        auto task = std::make_unique<Task>(taskId);
        task->SetData(item.batch, item.meta.FileName);
        return task.release();
    }
    return nullptr;
}

CKLineDbTask* CTaskBucket::PopKLTask() {
    if (!m_owner || m_klQueue.empty()) return nullptr;
    // The task number is drawn before the scan, so numbers can have gaps when every queued item is
    // already handed out.
    return PopTask<CKLineDbTask>(m_klQueue, m_owner->NextKLTaskId());
}

CExrDbTask* CTaskBucket::PopExrTask() {
    if (!m_owner || m_exrQueue.empty()) return nullptr;
    return PopTask<CExrDbTask>(m_exrQueue, m_owner->NextExrTaskId());
}

template <class Task, class Batch>
void CTaskBucket::FinishTask(IPoolTaskBase* task, bool result, std::deque<DbWriteJobItem<Batch>>& queue,
                             void (CWriteDbTaskMgr::*batchDone)(const std::wstring&, int, bool)) {
    auto* typed = dynamic_cast<Task*>(task);
    if (!typed) return;
    // Copied because the name lives in the task, which is deleted next.
    const std::wstring name = typed->GetStockFileName();
    delete typed;
    // With A and B queued and A's task done, the front matches, A is removed and the owner counts
    // 1 for A. A name that differs from the front leaves the queue and the counts unchanged.
    if (queue.empty() || queue.front().meta.FileName != name) return;
    queue.pop_front();
    if (m_owner) (m_owner->*batchDone)(name, 1, result);
}

void CTaskBucket::OnKLTaskDone(IPoolTaskBase* task, bool result) {
    FinishTask<CKLineDbTask>(task, result, m_klQueue, &CWriteDbTaskMgr::OnKLBatchDone);
}

void CTaskBucket::OnExrTaskDone(IPoolTaskBase* task, bool result) {
    FinishTask<CExrDbTask>(task, result, m_exrQueue, &CWriteDbTaskMgr::OnExrBatchDone);
}
