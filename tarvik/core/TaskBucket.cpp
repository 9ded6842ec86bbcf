#include "tarvik/core/TaskBucket.h"

#include <utility>

#include "tarvik/core/WriteDbTaskMgr.h"

namespace {

template <class Batch>
void Queue(std::deque<DbWriteJobItem<Batch>>& queue, const HistDataMetaItem& meta, Batch& batch) {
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
        if (item.batch.stocks.empty()) continue;
        auto task = std::make_unique<Task>(taskId);
        task->SetData(item.batch, item.meta.FileName);
        return task.release();
    }
    return nullptr;
}

CKLineDbTask* CTaskBucket::PopKLTask() {
    if (!m_owner || m_klQueue.empty()) return nullptr;
    return PopTask<CKLineDbTask>(m_klQueue, m_owner->NextKLTaskId());
}

CExrDbTask* CTaskBucket::PopExrTask() {
    if (!m_owner || m_exrQueue.empty()) return nullptr;
    return PopTask<CExrDbTask>(m_exrQueue, m_owner->NextExrTaskId());
}

template <class Batch>
bool CTaskBucket::FinishFront(std::deque<DbWriteJobItem<Batch>>& queue, const std::wstring& name) {
    if (queue.empty() || queue.front().meta.FileName != name) return false;
    queue.pop_front();
    return true;
}

void CTaskBucket::OnKLTaskDone(IPoolTaskBase* task, bool result) {
    auto* klTask = dynamic_cast<CKLineDbTask*>(task);
    if (!klTask) return;
    const std::wstring name = klTask->GetStockFileName();
    delete klTask;
    if (FinishFront(m_klQueue, name) && m_owner) m_owner->OnKLBatchDone(name, 1, result);
}

void CTaskBucket::OnExrTaskDone(IPoolTaskBase* task, bool result) {
    auto* exrTask = dynamic_cast<CExrDbTask*>(task);
    if (!exrTask) return;
    const std::wstring name = exrTask->GetStockFileName();
    delete exrTask;
    if (FinishFront(m_exrQueue, name) && m_owner) m_owner->OnExrBatchDone(name, 1, result);
}
