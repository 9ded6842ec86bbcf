/*
 * Hands the batches of each stock file to per-writer buckets and settles the file once its batches
 * are done. AddTasks queues the batches and opens a job under the file name; writers draw tasks
 * through GetTask and report through OnTaskDone, whose bucket raises the job's count through
 * OnKLBatchDone or OnExrBatchDone. CollectFinishedJobs later removes finished jobs and stores
 * their records. m_lock guards jobs, buckets and record pointers, while m_doneLock guards just the
 * two counters that waiting threads watch.
 */
#include "tarvik/core/WriteDbTaskMgr.h"

#include <chrono>

#include "common/AutoLock.h"
#include "tarvik/core/DbBucketIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistDataLogger.h"

namespace {

constexpr char kModule[] = "WriteDbTaskMgr";

// Without a record object (after the dispatcher stopped) a finished job is dropped silently.
enum class StoreResult {
    NoRecord,
    Stored,
    Failed,
};

// The setter is a member pointer, so one template serves both record classes. A missing record is
// kept apart from a failed store because CollectFrom lists the first nowhere and the second as
// failed.
template <class Record, class Setter>
StoreResult StoreRecord(Record* record, Setter setter, const HistDataFileInfo& info) {
    if (!record) return StoreResult::NoRecord;
    return (record->*setter)(info) ? StoreResult::Stored : StoreResult::Failed;
}

HistDataFileInfo RecordOf(const HistDataMetaItem& meta) {
    HistDataFileInfo info;
    info.file_size = meta.FileSize;
    info.file_name = meta.FileName;
    info.file_checksum = meta.CheckCode;
    info.update_time = meta.UpdateTime;
    return info;
}

}  // namespace

// GetTask uses the worker's index as the bucket's index, so the pool size and the number of
// buckets must stay equal.
CWriteDbTaskMgr::CWriteDbTaskMgr() : m_pool(kDbBucketCount, this) {
    for (int i = 0; i < kDbBucketCount; ++i) m_buckets.push_back(std::make_unique<CTaskBucket>(i, this));
}

CWriteDbTaskMgr::~CWriteDbTaskMgr() {
    StopAndWaitForWriters();
}

void CWriteDbTaskMgr::StopAndWaitForWriters() {
    StopAll();
    m_pool.DestroyWorkers();
}

template <class Batch, class AddJob>
void CWriteDbTaskMgr::AddTasks(JobMap& jobs, const HistDataMetaItem& meta, std::vector<Batch>& batches,
                               bool loaded, AddJob addJob) {
    if (meta.FileName.empty()) return;
    // Held from the first queued batch until the job exists. Otherwise a fast writer could report
    // a batch before its job is in the map, and CountBatchDone would ignore it.
    CAutoLock guard(&m_lock);
    int queued = 0;
    for (Batch& batch : batches) {
        if (batch.stocks.empty()) continue;  // nothing to write, and an empty item would never be handed out
        addJob(*m_buckets[GetDbBucketIndex(batch.db_path)], meta, batch);
        ++queued;
    }
    batches.clear();
    auto found = jobs.find(meta.FileName);
    if (found != jobs.end()) {
        // Still pending: the new batches are written, the total stays.
        found->second.failed = found->second.failed || !loaded;
        return;
    }
    StockFileWriteJob& job = jobs[meta.FileName];
    // Counts only what was queued, so of three batches with one empty the job waits for two.
    job.total = queued;
    job.failed = !loaded;
    job.meta = meta;
    // Once stopped, batches are still queued but no writer is started for them.
    if (!IsStop()) m_pool.Start();
}

// K-line and ex-right jobs live in separate maps, so one file name can be pending in both without
// mixing their counts.
void CWriteDbTaskMgr::AddKLTasks(const HistDataMetaItem& meta, std::vector<KLineDbBatch>& batches,
                                 bool loaded) {
    AddTasks(m_klJobs, meta, batches, loaded,
             [](CTaskBucket& bucket, const HistDataMetaItem& m, KLineDbBatch& b) { bucket.AddKLJob(m, b); });
}

void CWriteDbTaskMgr::AddExrTasks(const HistDataMetaItem& meta, std::vector<ExRightDbBatch>& batches,
                                  bool loaded) {
    AddTasks(
        m_exrJobs, meta, batches, loaded,
        [](CTaskBucket& bucket, const HistDataMetaItem& m, ExRightDbBatch& b) { bucket.AddExrJob(m, b); });
}

void CWriteDbTaskMgr::GetTask(int workerIndex, IPoolTaskBase** out) {
    CAutoLock guard(&m_lock);
    // A bad index returns before *out is written, so the caller's value stays.
    if (workerIndex < 0 || workerIndex >= kDbBucketCount || !out) return;
    *out = nullptr;
    CTaskBucket& bucket = *m_buckets[workerIndex];
    if (bucket.IsStop()) return;
    *out = bucket.PopKLTask();
    // Ex-right tasks are handed out only when the bucket has no K-line task to give.
    if (!*out) *out = bucket.PopExrTask();
}

void CWriteDbTaskMgr::OnTaskDone(int workerIndex, IPoolTaskBase* task, bool result) {
    {
        CAutoLock guard(&m_lock);
        if (workerIndex < 0 || workerIndex >= kDbBucketCount || !task) return;
        CTaskBucket& bucket = *m_buckets[workerIndex];
        if (task->GetType() == kPoolTaskKLine)
            bucket.OnKLTaskDone(task, result);
        else if (task->GetType() == kPoolTaskExRight)
            bucket.OnExrTaskDone(task, result);
    }
    // Comes after the counts are updated and m_lock is released, so a woken thread finds the new
    // state and need not wait for this one.
    NotifyBatchDone();
}

// One report may cover several batches, hence count. A name without a job is ignored.
void CWriteDbTaskMgr::CountBatchDone(JobMap& jobs, const std::wstring& name, int count, bool result) {
    auto found = jobs.find(name);
    if (found == jobs.end()) return;
    found->second.done += count;
    found->second.failed = found->second.failed || !result;
}

// The bucket calls this while OnTaskDone already holds m_lock on the same thread, so the lock must
// allow nested entry.
void CWriteDbTaskMgr::OnKLBatchDone(const std::wstring& name, int count, bool result) {
    CAutoLock guard(&m_lock);
    CountBatchDone(m_klJobs, name, count, result);
}

void CWriteDbTaskMgr::OnExrBatchDone(const std::wstring& name, int count, bool result) {
    CAutoLock guard(&m_lock);
    CountBatchDone(m_exrJobs, name, count, result);
}

int CWriteDbTaskMgr::GetPendingJobCount(int* finished) {
    CAutoLock guard(&m_lock);
    int pending = 0;
    int done = 0;
    for (const JobMap* jobs : {&m_klJobs, &m_exrJobs}) {
        // Each job raises one of the two counters: of three jobs with one finished, the result is
        // 2 and *finished is 1.
        for (const auto& entry : *jobs) (entry.second.IsFinished() ? done : pending) += 1;
    }
    if (finished) *finished = done;
    return pending;
}

template <class Store>
void CWriteDbTaskMgr::CollectFrom(JobMap& jobs, Store store, const wchar_t* logFormat,
                                  FinishedWriteJobs& names) {
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (!it->second.IsFinished()) {
            ++it;
            continue;
        }
        // A reference into the map entry, so it must not be used after the erase below.
        const std::wstring& name = it->first;
        if (it->second.failed) {
            WriteHistLogFormat(HIST_LOG_WARNING, kModule, __LINE__,
                               L"write db failed, no record, filename=%ls", name.c_str());
            names.failed.push_back(name);
        } else {
            const StoreResult stored = store(RecordOf(it->second.meta));
            if (stored == StoreResult::Stored) {
                names.written.push_back(name);
                WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, logFormat, name.c_str());
            } else if (stored == StoreResult::Failed) {
                names.failed.push_back(name);  // the record writer has logged why
            }
        }
        // erase returns the next entry, which keeps the walk valid. The job goes whatever the
        // outcome, so each is reported at most once.
        it = jobs.erase(it);
    }
}

void CWriteDbTaskMgr::CollectFinishedJobs(FinishedWriteJobs& names) {
    CAutoLock guard(&m_lock);
    // Local copies for the lambdas to capture. The stores run under m_lock, so writers asking for
    // a task wait meanwhile.
    CHistDataKLRecord* klRecord = m_klRecord;
    CHistDataExrRecord* exrRecord = m_exrRecord;
    CollectFrom(
        m_klJobs,
        [klRecord](const HistDataFileInfo& info) {
            return StoreRecord(klRecord, &CHistDataKLRecord::SetDownloadKLFileInfo, info);
        },
        L"write kline db finish, filename=%ls", names);
    CollectFrom(
        m_exrJobs,
        [exrRecord](const HistDataFileInfo& info) {
            return StoreRecord(exrRecord, &CHistDataExrRecord::SetDownloadExrFileInfo, info);
        },
        L"write exright db finish, filename=%ls", names);
}

// Waits for a running collection to leave m_lock, so after passing null the caller knows that the
// old records are no longer used here.
void CWriteDbTaskMgr::SetRecords(CHistDataKLRecord* klRecord, CHistDataExrRecord* exrRecord) {
    CAutoLock guard(&m_lock);
    m_klRecord = klRecord;
    m_exrRecord = exrRecord;
}

void CWriteDbTaskMgr::StartPool() {
    CAutoLock guard(&m_lock);
    m_pool.Start();
}

// The flags go up before the pool is stopped, so a writer that finishes its task is given no
// further one.
void CWriteDbTaskMgr::StopAll() {
    SetStop(true);
    for (auto& bucket : m_buckets) bucket->SetStop(true);
    m_pool.Stop();
}

void CWriteDbTaskMgr::NotifyBatchDone() {
    {
        std::lock_guard<std::mutex> guard(m_doneLock);
        // Changed under the lock, so a waiter cannot test the counter, miss this change and then
        // sleep through the notification.
        ++m_doneSequence;
    }
    m_doneChanged.notify_all();
}

// Take this value before looking at the jobs; a batch done between the look and the wait then ends
// the wait at once.
unsigned CWriteDbTaskMgr::GetDoneSequence() {
    std::lock_guard<std::mutex> guard(m_doneLock);
    return m_doneSequence;
}

void CWriteDbTaskMgr::WakeWaiters() {
    {
        std::lock_guard<std::mutex> guard(m_doneLock);
        ++m_wakeSequence;
    }
    m_doneChanged.notify_all();
}

bool CWriteDbTaskMgr::WaitForBatchDone(unsigned seen, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_doneLock);
    // Read on entry, so an earlier WakeWaiters does not count, whereas an earlier batch does: with
    // seen at 7 and the counter at 8 the call returns true without sleeping.
    const unsigned wake = m_wakeSequence;
    // The test for inequality survives a wrap of the counters, and the predicate filters out
    // spurious wake-ups.
    return m_doneChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_doneSequence != seen || m_wakeSequence != wake; });
}
