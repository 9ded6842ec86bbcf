// The write task manager and its four writers over real database files: bucket rule, job counting,
// download records only for what was written, stopping while a batch is written.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "support/DatabaseLocker.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/DbBucketIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistDbPath.h"
#include "tarvik/core/KLineDbTask.h"
#include "tarvik/core/ManualResetEvent.h"
#include "tarvik_pool/PoolTestSupport.h"

namespace {

// Records which thread ran each K-line task, and the pending count right after each one was counted.
class RecordingTaskMgr : public CWriteDbTaskMgr {
public:
    // One entry for each finished batch. The path is empty when the task was not a K-line task.
    struct Done {
        int worker;
        std::thread::id thread;
        std::wstring path;
        int pendingAfter;
    };

    // The writers call the overrides below and use the members of this class, so they must have
    // ended before those members go. The base destructor would run too late for that.
    ~RecordingTaskMgr() override { StopAndWaitForWriters(); }

    void GetTask(int workerIndex, IPoolTaskBase** out) override {
        // The base chooses the task. When it has none to give, the event is not set, so
        // m_handedOut means that a writer really holds a batch.
        CWriteDbTaskMgr::GetTask(workerIndex, out);
        if (!*out) return;
        m_handedOut.Set();
        // With holding on, the writer keeps the task it was given until the test lets it run.
        if (m_holdHandedOut.load()) m_mayRun.Wait(kHoldLimitMs);
    }

    void OnTaskDone(int workerIndex, IPoolTaskBase* task, bool result) override {
        auto* klTask = dynamic_cast<CKLineDbTask*>(task);
        // The path is copied before the base is called, so the task is not touched after that.
        const std::wstring path = klTask ? klTask->GetDbPath() : std::wstring();
        CWriteDbTaskMgr::OnTaskDone(workerIndex, task, result);
        // Read after the base has counted the batch. The number belongs to this batch alone as
        // long as no other writer finishes one at the same time, so tests that check it keep to
        // one bucket.
        const int pending = GetPendingJobCount(nullptr);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done.push_back(Done{workerIndex, std::this_thread::get_id(), path, pending});
        }
        m_recorded.notify_all();
    }

    // Waits until exactly count batches are recorded, or the limit passes. The base tells its own waiters
    // before the record is made, so a wait for the record waits here.
    bool WaitForDoneCount(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_recorded.wait_for(guard, limit, [&] { return m_done.size() == count; });
    }

    // Returns a copy made under the lock, because writers may still be adding entries.
    std::vector<Done> DoneList() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_done;
    }

    // Bounds the hold, so a test that ends early does not leave a writer waiting for good.
    static constexpr int kHoldLimitMs = 20000;
    // Both events stay set once they are set: the first hand-out is remembered even if the test
    // waits later, and after m_mayRun is set no later task is held.
    CManualResetEvent m_handedOut;
    std::atomic<bool> m_holdHandedOut{false};
    CManualResetEvent m_mayRun;

private:
    std::mutex m_lock;
    std::condition_variable m_recorded;
    std::vector<Done> m_done;
};

// The manager is declared after the environment and the two records it points to, so it is
// destroyed before them.
class WriteDbTaskMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHistLog();
        m_manager.SetRecords(&m_klRecord, &m_exrRecord);
    }
    void TearDown() override {
        // The writers are stopped before the records are taken away, since a finishing job writes
        // its download record through these pointers.
        m_manager.StopAll();
        m_manager.SetRecords(nullptr, nullptr);
    }

    std::wstring DbPath(const std::string& name) const { return TarvikTestEnv::Widen(DataDir() + name); }
    std::string DataDir() const { return m_env.DefaultDataDir(); }

    // A database path (below the data folder) whose bucket is the wanted one.
    std::wstring PathInBucket(int bucket) {
        // A path gets its bucket the first time it is asked for, in turn over four buckets, so the
        // wanted one comes up after a few tries. The counter keeps rising, so two calls for the
        // same bucket give two different files.
        for (;;) {
            const std::wstring path = DbPath("pool_" + std::to_string(m_nextPath++) + ".db");
            if (GetDbBucketIndex(path) == bucket) return path;
        }
    }

    bool HasRecord(const std::wstring& name) {
        HistDataFileInfo info;
        return m_klRecord.GetDownloadKLFileInfo(name.c_str(), info);
    }

    FinishedWriteJobs Collect() {
        FinishedWriteJobs names;
        m_manager.CollectFinishedJobs(names);
        return names;
    }

    TarvikTestEnv m_env;
    CHistDataKLRecord m_klRecord;
    CHistDataExrRecord m_exrRecord;
    RecordingTaskMgr m_manager;
    int m_nextPath = 0;
};

TEST(DbBucketIndexTest, FilesAlternateOverTheBucketsInOrderOfFirstAppearance) {
    // Buckets are remembered for the whole process, so the paths must be ones that nobody has
    // asked for before.
    const std::wstring base = L"/bucket-test/" + std::to_wstring(::getpid()) + L"/";
    std::vector<int> buckets;
    for (int i = 0; i < 6; ++i) buckets.push_back(GetDbBucketIndex(base + std::to_wstring(i)));
    // Other tests may have moved the turn on, so the first bucket can be any of the four and the
    // rest are checked relative to it: after 3 come 0, 1, 2, 3 and 0. Asking again for a known
    // path must not advance the turn.
    const int first = buckets[0];
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buckets[i], (first + i) % 4) << i;
    EXPECT_EQ(GetDbBucketIndex(base + L"1"), buckets[1]);
    EXPECT_EQ(GetDbBucketIndex(base + L"4"), buckets[4]);
}

TEST_F(WriteDbTaskMgrTest, ManyStockFilesReachTheirFilesEachFileOnOneWriter) {
    const int files = 12;
    std::vector<std::wstring> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(DbPath("many_" + std::to_string(i) + ".db"));
    for (int f = 0; f < files; ++f) {
        // With ten paths, file 0 goes to databases 0, 4 and 8 and file 7 to 7, 1 and 5, so several
        // stock files meet in one database. Each has its own stock id, so no row replaces another
        // and the sum must be 12 * 3 * 20 = 720.
        std::vector<KLineDbBatch> batches;
        for (int b = 0; b < 3; ++b)
            batches.push_back(MakeRowsBatch(paths[(f + b * 4) % paths.size()], 1000 + f, 20));
        m_manager.AddKLTasks(MakeMeta(L"hk_day_" + std::to_wstring(f) + L".zip"), batches);
        EXPECT_TRUE(batches.empty()) << "the batches move into the queue";
    }
    // Jobs are counted per stock file, so 12 are expected here and not the 36 batches.
    ASSERT_TRUE(WaitForJobs(m_manager, [&] { return AllJobsFinished(m_manager, files); }));

    const FinishedWriteJobs names = Collect();
    EXPECT_EQ(names.written.size(), static_cast<size_t>(files));
    EXPECT_TRUE(names.failed.empty());
    for (int f = 0; f < files; ++f) EXPECT_TRUE(HasRecord(L"hk_day_" + std::to_wstring(f) + L".zip")) << f;
    EXPECT_EQ(m_manager.GetPendingJobCount(nullptr), 0);

    int64_t rows = 0;
    for (const std::wstring& path : paths)
        rows += std::max<int64_t>(0, CountTableRows(TarvikTestEnv::Narrow(path), "KLData"));
    EXPECT_EQ(rows, files * 3 * 20);

    std::map<std::wstring, std::set<std::thread::id>> threadsOfPath;
    // The wait above can end before the last batch is entered in this list. The checks hold for
    // any part of the list, so nothing more needs to be waited for.
    for (const RecordingTaskMgr::Done& done : m_manager.DoneList()) {
        threadsOfPath[done.path].insert(done.thread);
        EXPECT_EQ(done.worker, GetDbBucketIndex(done.path));
    }
    for (const auto& entry : threadsOfPath)
        EXPECT_EQ(entry.second.size(), 1u) << "one writer per database file";
}

TEST_F(WriteDbTaskMgrTest, TwoBatchesInOneBucketFinishTheJobAfterTheSecond) {
    std::vector<KLineDbBatch> batches;
    // Both files lie in bucket 2 and so belong to one writer, which makes the order of the two
    // batches and their pending counts predictable.
    const std::wstring first = PathInBucket(2);
    const std::wstring second = PathInBucket(2);
    batches.push_back(MakeRowsBatch(first, 1, 5));
    batches.push_back(MakeRowsBatch(second, 2, 7));
    m_manager.AddKLTasks(MakeMeta(L"hk_day_pair.zip"), batches);
    ASSERT_TRUE(m_manager.WaitForDoneCount(2));

    const std::vector<RecordingTaskMgr::Done> done = m_manager.DoneList();
    EXPECT_EQ(done[0].worker, 2);
    EXPECT_EQ(done[0].thread, done[1].thread);
    EXPECT_EQ(done[0].path, first) << "first in, first out";
    // The job is still pending after its first batch, because one of its two is left, and is gone
    // from the count after the second.
    EXPECT_EQ(done[0].pendingAfter, 1);
    EXPECT_EQ(done[1].pendingAfter, 0);
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(first), "KLData"), 5);
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(second), "KLData"), 7);
    EXPECT_EQ(Collect().written, std::vector<std::wstring>{L"hk_day_pair.zip"});
}

TEST_F(WriteDbTaskMgrTest, AStockFileWithoutBatchesIsFinishedAtOnceAndRecorded) {
    // With no batch to wait for, the job is finished inside AddKLTasks, so the checks follow
    // without any wait. Its download record is written all the same, with the values from the meta
    // item.
    std::vector<KLineDbBatch> none;
    m_manager.AddKLTasks(MakeMeta(L"hk_day_empty.zip", L"v7"), none);
    int finished = -1;
    EXPECT_EQ(m_manager.GetPendingJobCount(&finished), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Collect().written, std::vector<std::wstring>{L"hk_day_empty.zip"});
    HistDataFileInfo info;
    ASSERT_TRUE(m_klRecord.GetDownloadKLFileInfo(L"hk_day_empty.zip", info));
    EXPECT_EQ(info.update_time, L"v7");
    EXPECT_EQ(info.file_size, 1234);
    EXPECT_EQ(info.file_checksum, L"00112233445566778899aabbccddeeff");
}

TEST_F(WriteDbTaskMgrTest, ASecondHandOverWhilePendingIsWrittenAndKeepsTheTotal) {
    m_manager.SetStop(true);  // nothing starts the pool yet
    std::vector<KLineDbBatch> firstBatches;
    const std::wstring firstPath = PathInBucket(0);
    firstBatches.push_back(MakeRowsBatch(firstPath, 1, 3));
    m_manager.AddKLTasks(MakeMeta(L"hk_day_twice.zip"), firstBatches);
    std::vector<KLineDbBatch> secondBatches;
    const std::wstring secondPath = PathInBucket(1);
    const std::wstring thirdPath = PathInBucket(3);
    secondBatches.push_back(MakeRowsBatch(secondPath, 2, 4));
    secondBatches.push_back(MakeRowsBatch(thirdPath, 3, 6));
    // The name is already pending, so this adds two batches to the same job. The number of jobs
    // stays at 1, and so does the job's total of batches.
    m_manager.AddKLTasks(MakeMeta(L"hk_day_twice.zip"), secondBatches);
    EXPECT_EQ(m_manager.GetPendingJobCount(nullptr), 1);

    // The stop has to be lifted before the pool starts. Three batches were queued in three
    // different buckets, hence the wait for three entries.
    m_manager.SetStop(false);
    m_manager.StartPool();
    ASSERT_TRUE(m_manager.WaitForDoneCount(3));
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(firstPath), "KLData"), 3);
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(secondPath), "KLData"), 4);
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(thirdPath), "KLData"), 6);
    int finished = 0;
    EXPECT_EQ(m_manager.GetPendingJobCount(&finished), 0);
    EXPECT_EQ(finished, 1) << "done passed the total of 1: finished";
    EXPECT_EQ(Collect().written.size(), 1u);
}

TEST_F(WriteDbTaskMgrTest, AFailedWriteOrLoadGivesNoRecordButFinishesTheJob) {
    // A folder in the place of the database file makes every attempt to open it fail.
    std::filesystem::create_directories(DataDir() + "not_a_file.db");
    std::vector<KLineDbBatch> broken;
    broken.push_back(MakeRowsBatch(DbPath("not_a_file.db"), 1, 3));
    broken.push_back(MakeRowsBatch(DbPath("fine_a.db"), 1, 3));
    m_manager.AddKLTasks(MakeMeta(L"hk_day_broken.zip"), broken);
    std::vector<KLineDbBatch> partial;
    partial.push_back(MakeRowsBatch(DbPath("fine_b.db"), 2, 4));
    // The last argument says that the stock file was not loaded completely. Its rows are still
    // written, but the job ends as failed and gets no download record.
    m_manager.AddKLTasks(MakeMeta(L"hk_day_partial.zip"), partial, false);
    // Failed jobs count as finished too, otherwise this wait would run until its limit.
    ASSERT_TRUE(WaitForJobs(m_manager, [&] { return AllJobsFinished(m_manager, 2); }));

    const FinishedWriteJobs names = Collect();
    EXPECT_TRUE(names.written.empty());
    EXPECT_EQ(names.failed, (std::vector<std::wstring>{L"hk_day_broken.zip", L"hk_day_partial.zip"}));
    EXPECT_FALSE(HasRecord(L"hk_day_broken.zip"));
    EXPECT_FALSE(HasRecord(L"hk_day_partial.zip"));
    EXPECT_EQ(CountTableRows(DataDir() + "fine_a.db", "KLData"), 3) << "the other batch is still written";
    EXPECT_EQ(CountTableRows(DataDir() + "fine_b.db", "KLData"), 4) << "rows parsed before the failure";
    EXPECT_EQ(m_manager.GetPendingJobCount(nullptr), 0);
}

// The writer holds its batch until the stop begins, so the stop always finds it in flight; the batch is
// small enough to be written well inside the 3 s the stop waits for a writer, however loaded the machine.
TEST_F(WriteDbTaskMgrTest, StoppingWhileABatchIsWrittenFinishesThatBatchAndStartsNoOther) {
    const int rows = 1000;
    const std::wstring big = PathInBucket(1);
    // The same bucket means the same writer, so this batch stays queued for as long as the first
    // one is being handled.
    const std::wstring queued = PathInBucket(1);
    std::vector<KLineDbBatch> batches;
    batches.push_back(MakeRowsBatch(big, 7, rows));
    batches.push_back(MakeRowsBatch(queued, 8, 10));
    // Set before the tasks are added, since adding them may start a writer at once.
    m_manager.m_holdHandedOut.store(true);
    m_manager.AddKLTasks(MakeMeta(L"hk_day_big.zip"), batches);
    ASSERT_TRUE(m_manager.m_handedOut.Wait(20000));

    // StopAll waits for the writer, so the writer is let go first. If it were still held, the stop
    // would run into its time limit.
    m_manager.m_mayRun.Set();
    m_manager.StopAll();
    EXPECT_EQ(m_manager.RunningWriterCount(), 0);
    EXPECT_EQ(CountTableRows(TarvikTestEnv::Narrow(big), "KLData"), rows) << "the batch in flight is whole";
    EXPECT_FALSE(std::filesystem::exists(TarvikTestEnv::Narrow(queued))) << "no task after the stop";
    int finished = 0;
    // One of the two batches was never written, so the job stays pending and is not counted as
    // finished.
    EXPECT_EQ(m_manager.GetPendingJobCount(&finished), 1);
    EXPECT_EQ(finished, 0);
}

// A writer waiting on a database another process has locked outlives the 3 s stop limit: the stop returns
// without it, and nothing it uses goes before it has ended; the batch it runs stays whole.
TEST(WriterStopLimitTest, AWriterPastTheLimitIsLeftRunningAndNotFreedUnderIt) {
    TarvikTestEnv env;
    InitHistLog();
    const std::string path = env.DefaultDataDir() + "locked.db";
    // The lock is taken before the manager exists, so the writer cannot get at the database first.
    DatabaseLocker locker(path);
    ASSERT_TRUE(locker.IsHeld());
    // Held by pointer so that the test can destroy the manager while the environment is still
    // there.
    auto manager = std::make_unique<RecordingTaskMgr>();
    std::vector<KLineDbBatch> batches;
    batches.push_back(MakeRowsBatch(TarvikTestEnv::Widen(path), 5, 50));
    manager->AddKLTasks(MakeMeta(L"hk_day_locked.zip"), batches);
    ASSERT_TRUE(manager->m_handedOut.Wait(20000));

    const auto start = std::chrono::steady_clock::now();
    manager->StopAll();
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound sits slightly below the 3 s limit to allow for timer rounding. The upper
    // bound is wide, so a slow machine still passes.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(8000)) << "the writer is no longer waited for";
    EXPECT_EQ(manager->RunningWriterCount(), 1);

    // Released before the manager is destroyed, because its destructor waits for the writer and
    // the writer waits for this lock.
    locker.Release();
    manager.reset();  // waits for the writer: its task, bucket and manager are still there for it
    // Counted after the manager is gone, so all 50 rows show that the writer finished its batch
    // before the destructor returned.
    EXPECT_EQ(CountTableRows(path, "KLData"), 50);
}

}  // namespace
