/*
 * Drives one update run as a state machine: import, K-line index, K-line files, ex-right index,
 * ex-right files, finished or failed. Each tick enters at OnTimer, which first collects what the
 * writers have done, then either hands on a finished download or starts, retries or restarts a
 * run. RunSteps moves through the states until a step has to wait for a download;
 * OnDownloadFileFinish loads the answer and calls RunSteps again. The downloader, indexes, records
 * and writer pool exist between Start and Stop, and m_exit cuts the waits short.
 */
#include "tarvik/core/HistDataDispatcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tarvik/core/HistDataDownloader.h"
#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistDataProgressSink.h"
#include "tarvik/core/HistDownloadTimeRange.h"
#include "tarvik/core/HistSettings.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

constexpr char kModule[] = "HistDataDispatcher";
constexpr uint32_t kRetryDelayMs = 30000;
constexpr uint32_t kRestartDelayMs = 30000;
// After the 30 s wait, a finished run pauses 1 to this many seconds more, so installations spread out.
constexpr int kRestartPauseMaxSeconds = 30;
constexpr uint32_t kMsPerSecond = 1000;
constexpr int kFailureLimit = 5;
constexpr int64_t kIndexMaxAgeSeconds = 3600;
// No index answer is taken beyond this; a stock file's answer is bounded by the size its index gives it.
constexpr int64_t kMaxIndexBodyBytes = int64_t{128} << 20;
// The parse thread runs at most this many stock-file jobs ahead of the writers.
constexpr int kMaxJobsAhead = 1;
// Longest wait for a batch to be written before the pending jobs are counted again.
constexpr int kCollectWaitMs = 1000;
// After the exit flag is set, a download that had not yet begun may still clear the client's abort flag as
// it starts: the destructor aborts once more after this short wait.
constexpr int kSecondAbortAfterMs = 200;

void LogInfo(int line, const wchar_t* message) {
    WriteHistLog(HIST_LOG_INFO, kModule, line, message);
}

void LogError(int line, const wchar_t* message) {
    WriteHistLog(HIST_LOG_ERROR, kModule, line, message);
}

bool FileExists(const std::wstring& path) {
    struct stat info;
    return ::stat(HistPathToNarrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RemoveFile(const std::wstring& path) {
    std::remove(HistPathToNarrow(path).c_str());
}

std::wstring NameOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

CHistDataDispatcher::CHistDataDispatcher(IHistDispatchClock* clock)
    : m_clock(clock ? *clock : GetSystemDispatchClock()) {
    // The thread reaches this object through its owner, so the owner is set before it starts.
    m_parseThread.SetOwner(this);
    m_parseThread.Start();
}

CHistDataDispatcher::~CHistDataDispatcher() {
    // Set before the abort and the wake-up, so that whatever they interrupt finds the flag and
    // starts nothing new.
    m_exit.store(true);
    {
        std::lock_guard<std::mutex> guard(m_downloaderLock);
        if (m_downloader) m_downloader->AbortRequest();
    }
    // The parse thread may be waiting in CollectWriteDbResults for a batch; woken, it sees m_exit
    // and returns.
    m_taskMgr.WakeWaiters();
    if (!m_parseThread.Stop(kSecondAbortAfterMs)) {
        {
            std::lock_guard<std::mutex> guard(m_downloaderLock);
            if (m_downloader) m_downloader->AbortRequest();
        }
        // The two limits add up to kParseThreadStopLimitMs, the first part having been spent
        // before the second abort.
        if (!m_parseThread.Stop(kParseThreadStopLimitMs - kSecondAbortAfterMs)) {
            WriteHistLog(HIST_LOG_WARNING, kModule, __LINE__,
                         L"parse thread did not end in time, waiting for it");
        }
    }
    // A late parse thread is not ended from outside; nothing it uses goes before it has ended.
    m_parseThread.WaitForEnd();
}

void CHistDataDispatcher::SetProgressWindow(IHistDataProgressSink* window, unsigned message) {
    // The message goes in before the window: Post reads them the other way round, so if it sees
    // the new window it sees the new message too.
    m_progressMessage.store(message);
    m_window.store(window);
}

bool CHistDataDispatcher::WaitForTickCondition(const std::function<bool()>& condition, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_tickLock);
    // The condition is evaluated with m_tickLock held, at the start and after each notice; on
    // timeout its last value is returned.
    return m_tickDone.wait_for(guard, std::chrono::milliseconds(timeoutMs), condition);
}

void CHistDataDispatcher::NotifyTick() {
    {
        std::lock_guard<std::mutex> guard(m_tickLock);
        // Changed under the lock, so a waiter between testing its condition and falling asleep
        // cannot miss the notice.
        ++m_ticks;
    }
    m_tickDone.notify_all();
}

void CHistDataDispatcher::OnTimer(int id) {
    if (id != kParseTimerId) return;
    // This also holds the tick back: with more than kMaxJobsAhead jobs pending it waits for the
    // writers, so no further file is started meanwhile.
    CollectWriteDbResults(false);
    if (!m_exit.load()) {
        if (m_downloader && m_downloader->IsDone()) {
            // Cleared before the result is handed on, because handling it can start the next
            // download, whose own done mark must not be wiped.
            m_downloader->ClearDone();
            m_downloader->NotifyFinish(m_downloader->GetSuccess());
        } else if (m_enabled.load() && IsInDownloadTimeRange(m_clock.GetLocalTime())) {
            // The time window and the enabled flag gate new work here; a download already finished
            // is handled above regardless of them.
            OnTimerInWindow();
        }
    }
    NotifyTick();
}

void CHistDataDispatcher::OnTimerInWindow() {
    // A state of TodayFailStoped has no branch here, so a tick does not take up a failed run
    // again.
    if (m_state.load() == HistDataDisp_Idle) {
        DeleteStaleIndexFiles();
        // Stored before the first post, since PostImportProgress stays silent in any other state.
        m_state.store(HistDataDisp_ImportHistData);
        LogInfo(__LINE__, L"HistDataDisp_ImportHistData start");
        PostImportProgress(0);
        RunSteps();
    } else if (m_retryPending.load()) {
        RetryDownload();
    } else if (m_state.load() == HistDataDisp_TodayFinish) {
        RestartAfterFinish();
    }
}

void CHistDataDispatcher::RetryDownload() {
    // A failure noted at tick 100000 is still held at 130000 and retried from 130001 on.
    if (m_clock.GetTickCount() - m_failureTick <= kRetryDelayMs) return;
    m_retryPending.store(0);
    m_failureTick = 0;
    LogInfo(__LINE__, L"delay retry download url:");
    LogInfo(__LINE__, m_retryUrl.c_str());
    StartDownload(m_retryName, m_retryPath, m_retryUrl, m_downloadBodyLimit);
}

void CHistDataDispatcher::RestartAfterFinish() {
    const uint32_t now = m_clock.GetTickCount();
    // Zero means the finish has not been noted yet; the tick that notes it gets a difference of 0
    // and returns below.
    if (m_finishTick == 0) m_finishTick = now;
    if (now - m_finishTick < kRestartDelayMs) return;
    LogInfo(__LINE__, L"timer check to reset state");
    m_clock.SeedRandom(now);
    // A random value of 59 leaves 29, plus 1 is 30, so the pause is 30000 ms.
    const uint32_t pauseMs =
        static_cast<uint32_t>(1 + m_clock.Random() % kRestartPauseMaxSeconds) * kMsPerSecond;
    if (!m_clock.Sleep(pauseMs, m_parseThread.ExitEvent())) return;  // the program ends
    m_finishTick = now;
    m_state.store(HistDataDisp_Idle);
    ResetDownloadLists();
}

bool CHistDataDispatcher::StartDownload(const std::wstring& name, const std::wstring& path,
                                        const std::wstring& url, int64_t maxBodyBytes) {
    // Once m_exit is set no request may start, or it would begin after the destructor's aborts.
    if (m_exit.load() || !m_downloader) return false;
    // Remembered for RetryDownload, which must repeat the request with the same bound.
    m_downloadBodyLimit = maxBodyBytes;
    return m_downloader->Download(name.c_str(), path.c_str(), url.c_str(), this, maxBodyBytes);
}

void CHistDataDispatcher::RunSteps() {
    // The working objects are made on the first run that needs them, not in the constructor.
    if (!m_started) Start();
    if (!m_downloader || !m_klIndex || !m_klRecord) return;
    while (RunStep()) {
    }
}

// The download steps: what each checks, its failure text, and the state that follows when it is done.
struct CHistDataDispatcher::DownloadStep {
    int state;
    // Returns false when the step has failed. Otherwise the int tells the rest: 1 for a download
    // to wait for, 0 for a step that is complete.
    bool (CHistDataDispatcher::*check)(int*);
    const wchar_t* failText;
    int next;
    // Null for the last step, because RunStep logs the finish with a text of its own.
    const wchar_t* nextText;
};

const CHistDataDispatcher::DownloadStep CHistDataDispatcher::kDownloadSteps[] = {
    {HistDataDisp_DownloadKLIndex, &CHistDataDispatcher::CheckAndDownloadKLIndex,
     L"CheckAndDownloadKLIndex() HistDataDisp_TodayFailStoped", HistDataDisp_DownloadKLStock,
     L"HistDataDisp_DownloadKLStock start"},
    {HistDataDisp_DownloadKLStock, &CHistDataDispatcher::CheckAndDownloadKLStock,
     L"CheckAndDownloadKLStock() HistDataDisp_TodayFailStoped", HistDataDisp_DownloadExrIndex,
     L"HistDataDisp_DownloadExrIndex start"},
    {HistDataDisp_DownloadExrIndex, &CHistDataDispatcher::CheckAndDownloadExrIndex,
     L"CheckAndDownloadExrIndex() HistDataDisp_TodayFailStoped.", HistDataDisp_DownloadExrStock,
     L"HistDataDisp_DownloadExrStock start"},
    {HistDataDisp_DownloadExrStock, &CHistDataDispatcher::CheckAndDownloadExrStock,
     L"CheckAndDownloadExrStock() HistDataDisp_TodayFailStoped", HistDataDisp_TodayFinish, nullptr},
};

// Performs one step and returns true when the next may follow at once. With today's K-line index
// already on disk, the check leaves pending 0, the state moves to DownloadKLStock and the loop
// goes on; the first stock file then sets pending 1 and the loop ends until its download is done.
bool CHistDataDispatcher::RunStep() {
    const int state = m_state.load();
    if (state == HistDataDisp_ImportHistData) {
        ImportHistData();
        if (m_exit.load()) return false;
        m_state.store(HistDataDisp_DownloadKLIndex);
        LogInfo(__LINE__, L"HistDataDisp_DownloadKLIndex start");
        return true;
    }
    const DownloadStep* step = nullptr;
    for (const DownloadStep& candidate : kDownloadSteps) step = candidate.state == state ? &candidate : step;
    // Idle, finished and failed have no entry, which ends the loop in RunSteps.
    if (!step) return false;
    int pending = 0;
    if (!(this->*step->check)(&pending)) {
        SetState(HistDataDisp_TodayFailStoped);
        LogError(__LINE__, step->failText);
        return false;
    }
    if (pending) return false;
    if (step->next == HistDataDisp_TodayFinish) {
        SetState(HistDataDisp_TodayFinish);
        LogInfo(__LINE__, L"HistDataDisp_TodayFinish");
        FlushHistLog();
        return false;
    }
    m_state.store(step->next);
    LogInfo(__LINE__, step->nextText);
    return true;
}

bool CHistDataDispatcher::CheckAndDownloadIndex(CHistDataKLIndex* index, const std::wstring& path,
                                                const wchar_t* serverPath, int* pending) {
    *pending = 0;
    if (!index || !m_downloader) return false;
    if (FileExists(path)) {
        // After an index download this function is called a second time: OnDownloadFileFinish has
        // loaded the file by then, so the step completes here without reading it again.
        if (index->IsLoaded() && index->LoadedPath() == path) return true;
        if (index->LoadIndexFile(path.c_str())) return true;
        // A file that cannot be loaded is removed and fetched anew, instead of failing on each
        // run.
        RemoveFile(path);
    }
    *pending = 1;
    StartDownload(NameOf(path), path, GetHistDataServerUrl() + serverPath, kMaxIndexBodyBytes);
    return true;
}

bool CHistDataDispatcher::CheckAndDownloadKLIndex(int* pending) {
    return CheckAndDownloadIndex(m_klIndex.get(), GetTodayKLIndexPath(), L"/data_index", pending);
}

bool CHistDataDispatcher::CheckAndDownloadExrIndex(int* pending) {
    return CheckAndDownloadIndex(m_exrIndex.get(), GetTodayExrIndexPath(), L"/exright_index", pending);
}

const HistDataMetaItem* CHistDataDispatcher::StockDownloads::Current() const {
    // Null both before the first file and after the last one; callers take it as nothing left to
    // fetch.
    if (cursor < 0 || cursor >= static_cast<int>(items.size())) return nullptr;
    return &items[static_cast<size_t>(cursor)];
}

// The first call of a run builds the list and fetches its first file, later calls the next one; the list
// exhausted (or empty) leaves pending 0.
template <class Index, class Record>
bool CHistDataDispatcher::CheckAndDownloadStock(Index* index, Record* record, StockDownloads& downloads,
                                                int* pending) {
    *pending = 0;
    if (!index || !m_downloader || !record) return false;
    if (!downloads.built) {
        downloads.built = 1;
        const HistDataMetaItem* items = nullptr;
        int count = 0;
        index->FilterDownloadList(record, items, count);
        // The entries are copied, so the cursor refers to a list that stays fixed for the run. A
        // null array counts as empty whatever the count says.
        downloads.items.assign(items, items + (items ? count : 0));
        if (downloads.items.empty()) return true;
        downloads.cursor = 0;
    } else {
        // With three files the calls use cursors 0, 1 and 2; the fourth reaches 3, finds no item
        // and completes the step. RetryDownload does not come through here, so a repeated file
        // keeps its cursor.
        ++downloads.cursor;
    }
    const HistDataMetaItem* item = downloads.Current();
    if (!item) return true;
    *pending = 1;
    StartDownload(item->FileName, std::wstring(), item->FileUrl, item->FileSize);
    return true;
}

bool CHistDataDispatcher::CheckAndDownloadKLStock(int* pending) {
    if (!CheckAndDownloadStock(m_klIndex.get(), m_klRecord.get(), m_klDownloads, pending)) return false;
    // Only the K-line side reports progress as a download starts; the ex-right side reports it as its
    // files are written.
    if (*pending) PostKLStockProgress();
    return true;
}

bool CHistDataDispatcher::CheckAndDownloadExrStock(int* pending) {
    return CheckAndDownloadStock(m_exrIndex.get(), m_exrRecord.get(), m_exrDownloads, pending);
}

void CHistDataDispatcher::OnDownloadFileFinish(bool success, const std::wstring& name,
                                               const std::wstring& path, const std::wstring& url) {
    WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, L"download_file_finish, %ls, success=%d, url=",
                       name.c_str(), success ? 1 : 0);
    LogInfo(__LINE__, url.c_str());
    if (!success) {
        // Counts failures in a row, as a success sets the counter back to 0. The fifth still gets
        // a retry, the sixth ends the run.
        if (m_failureCount.fetch_add(1) + 1 > kFailureLimit) {
            LogError(__LINE__, L"reached download fail limits");
            SetState(HistDataDisp_TodayFailStoped);
            m_retryPending.store(0);
            return;
        }
        m_retryName = name;
        m_retryPath = path;
        m_retryUrl = url;
        m_failureTick = m_clock.GetTickCount();
        // Raised after the request and the tick are stored, since OnTimerInWindow acts on this
        // flag.
        m_retryPending.store(1);
        return;
    }
    m_failureCount.store(0);
    if (!LoadDownloaded(path)) return;
    // If work was disabled or the window closed while the file was coming in, the run stops after
    // loading it; Idle lets a later tick in the window begin again with the import.
    if (m_enabled.load() && IsInDownloadTimeRange(m_clock.GetLocalTime()))
        RunSteps();
    else
        m_state.store(HistDataDisp_Idle);
    const int state = m_state.load();
    WriteHistLogFormat(
        HIST_LOG_INFO, kModule, __LINE__, L"download_file_new_state=%d, downloading=%d", state,
        state >= HistDataDisp_DownloadKLIndex && state <= HistDataDisp_DownloadExrStock ? 1 : 0);
    FlushHistLog();
}

bool CHistDataDispatcher::LoadDownloaded(const std::wstring& path) {
    bool loaded = true;
    const wchar_t* failText = nullptr;
    switch (m_state.load()) {
        case HistDataDisp_DownloadKLIndex:
            loaded = LoadKLIndexFile(path);
            failText = L"LoadKLIndexFile() failed.";
            break;
        case HistDataDisp_DownloadKLStock:
            loaded = LoadKLStockFile(path, nullptr);
            failText = L"LoadKLStockFile() failed.";
            break;
        case HistDataDisp_DownloadExrIndex:
            loaded = LoadExrIndexFile(path);
            failText = L"LoadExrIndexFile() failed.";
            break;
        case HistDataDisp_DownloadExrStock:
            loaded = LoadExrStockFile(path, nullptr);
            failText = L"LoadExrStockFile() failed.";
            break;
        // In other states there is nothing to load; loaded stays true, so the null failText is
        // never logged.
        default:
            break;
    }
    if (loaded) return true;
    LogError(__LINE__, failText);
    // A file that arrived but cannot be loaded ends the run at once; the retry counter covers
    // failed transfers.
    SetState(HistDataDisp_TodayFailStoped);
    return false;
}

bool CHistDataDispatcher::LoadIndex(CHistDataKLIndex* index, const std::wstring& path,
                                    const wchar_t* finishText, const wchar_t* failText) {
    if (!index) return false;
    const bool loaded = index->LoadIndexFile(path.c_str());
    if (loaded) {
        LogInfo(__LINE__, finishText);
    } else {
        LogError(__LINE__, failText);
    }
    return loaded;
}

bool CHistDataDispatcher::LoadKLIndexFile(const std::wstring& path) {
    return LoadIndex(m_klIndex.get(), path, L"parse kline index finish.", L"parse kline index failed.");
}

bool CHistDataDispatcher::LoadExrIndexFile(const std::wstring& path) {
    return LoadIndex(m_exrIndex.get(), path, L"parse exright index finish.", L"parse exright index failed.");
}

void CHistDataDispatcher::SetState(int state) {
    // Stored before collecting: HandleFinishedJobs then posts no more stock progress, and the new
    // state is the last thing the window is told.
    m_state.store(state);
    // Blocks until no job is pending or m_exit is set, so a normal finish is announced after its
    // data is written.
    CollectWriteDbResults(true);
    Post(kHistDataProgressEnd, state);
    if (state != HistDataDisp_TodayFinish) return;
    FILE* file = std::fopen(HistPathToNarrow(GetHistDataDir() + L"record_finish.dat").c_str(), "w");
    if (!file) return;
    const platform::LocalTime now = m_clock.GetLocalTime();
    // Month and day are padded to two digits: year 2000, month 3, day 7 gives 20000307.
    std::fprintf(file, "%d%02d%02d", now.wYear, now.wMonth, now.wDay);
    std::fclose(file);
}

int CHistDataDispatcher::CollectWriteDbResults(bool wait) {
    for (;;) {
        // Read before the jobs are counted, so that a batch done between the count and the wait
        // shows up as a changed sequence.
        const unsigned seen = m_taskMgr.GetDoneSequence();
        int finished = 0;
        const int pending = m_taskMgr.GetPendingJobCount(&finished);
        if (finished > 0) HandleFinishedJobs();
        // WriteFinishedImports takes an empty pending list for a finished package, so it has to
        // wait until the import step is over.
        if (m_state.load() != HistDataDisp_ImportHistData && !m_importPackages.empty())
            WriteFinishedImports();
        if (m_exit.load()) return pending;
        // Without wait, 2 pending jobs keep the loop going and 1 lets it return; with wait, it
        // goes on until 0.
        if (!(pending > kMaxJobsAhead || (wait && pending > 0))) return pending;
        m_taskMgr.WaitForBatchDone(seen, kCollectWaitMs);
    }
}

void CHistDataDispatcher::HandleFinishedJobs() {
    FinishedWriteJobs names;
    m_taskMgr.CollectFinishedJobs(names);
    auto settle = [this](const std::wstring& name, bool written) {
        for (auto& entry : m_importPackages) {
            auto& pending = entry.second.pending;
            // One finished job strikes out one name in the first package that lists it. Names of
            // downloaded stock files belong to no package and fall through without effect.
            auto found = std::find(pending.begin(), pending.end(), name);
            if (found == pending.end()) continue;
            if (written) {
                WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__,
                                   L"import inner zip data finish, file=%ls", name.c_str());
            } else {
                // Not taken back by later successes: one failed inner file keeps the whole package
                // out of the import record.
                entry.second.failed = true;
            }
            pending.erase(found);
            return;
        }
    };
    for (const std::wstring& name : names.written) settle(name, true);
    for (const std::wstring& name : names.failed) settle(name, false);
    // Posted after the jobs are collected, because the fraction is computed from the number still
    // pending.
    if (m_state.load() == HistDataDisp_DownloadKLStock)
        PostKLStockProgress();
    else if (m_state.load() == HistDataDisp_DownloadExrStock)
        PostExrStockProgress();
}

void CHistDataDispatcher::WriteFinishedImports() {
    FILE* file = nullptr;
    for (auto it = m_importPackages.begin(); it != m_importPackages.end();) {
        if (!it->second.pending.empty()) {
            ++it;
            continue;
        }
        if (!it->second.failed) {
            // Opened when the first complete package turns up and shared by those after it;
            // appending keeps the earlier records.
            if (!file) file = std::fopen(HistPathToNarrow(GetImportRecordPath()).c_str(), "a");
            // The package has not been erased yet, so it stays in the map for the next attempt.
            if (!file) return;  // tried again at the next collection
            std::fprintf(file, "%s\n", HistPathToNarrow(it->first).c_str());
            WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, L"import wrap zip finish, file=%ls",
                               it->first.c_str());
        } else {
            WriteHistLogFormat(HIST_LOG_WARNING, kModule, __LINE__, L"import wrap zip incomplete, file=%ls",
                               it->first.c_str());
        }
        // Complete or not, a settled package leaves the map; erase returns the next position, as
        // the old iterator is no longer valid.
        it = m_importPackages.erase(it);
    }
    if (file) std::fclose(file);
}

void CHistDataDispatcher::Post(unsigned wParam, int state) {
    IHistDataProgressSink* window = m_window.load();
    const unsigned message = m_progressMessage.load();
    // Without a window, or with message 0, progress is dropped and the run goes on.
    if (window && message) window->PostHistDataMessage(message, wParam, state);
}

void CHistDataDispatcher::PostImportProgress(float fraction) {
    if (m_state.load() == HistDataDisp_ImportHistData)
        Post(HistDataProgressParam(fraction), HistDataDisp_ImportHistData);
}

void CHistDataDispatcher::PostStockProgress(int state, const StockDownloads& downloads) {
    if (m_state.load() != state) return;
    float fraction = 1.0f;
    if (!downloads.items.empty()) {
        const int pendingJobs = m_taskMgr.GetPendingJobCount(nullptr);
        // Files whose jobs are still pending do not count as done: cursor 50 with 2 pending jobs
        // out of 200 files gives 48 / 200 = 0.24.
        fraction =
            static_cast<float>(downloads.cursor - pendingJobs) / static_cast<float>(downloads.items.size());
        // At cursor 0 a pending job makes the value negative, which is shown as 0.
        fraction = std::fmin(1.0f, std::fmax(0.0f, fraction));
    }
    Post(HistDataProgressParam(fraction), state);
}

void CHistDataDispatcher::PostKLStockProgress() {
    PostStockProgress(HistDataDisp_DownloadKLStock, m_klDownloads);
}

void CHistDataDispatcher::PostExrStockProgress() {
    PostStockProgress(HistDataDisp_DownloadExrStock, m_exrDownloads);
}

void CHistDataDispatcher::ResetDownloadLists() {
    m_retryPending.store(0);
    m_failureTick = 0;
    m_failureCount.store(0);
    // A fresh object has built unset, so the next run filters its index again instead of
    // continuing the old list.
    m_klDownloads = StockDownloads();
    m_exrDownloads = StockDownloads();
}

void CHistDataDispatcher::DeleteStaleIndexFiles() {
    if (m_state.load() != HistDataDisp_Idle) return;
    const std::wstring klPath = GetTodayKLIndexPath();
    const std::wstring exrPath = GetTodayExrIndexPath();
    for (const std::wstring* path : {&klPath, &exrPath}) {
        struct stat info;
        if (::stat(HistPathToNarrow(*path).c_str(), &info) != 0) continue;
        const int64_t age = m_clock.GetUnixTime() - static_cast<int64_t>(info.st_mtime);
        // An age of exactly 3600 seconds is already stale. One stale index removes both, and
        // CheckAndDownloadIndex then fetches them even if they are still loaded, because it looks
        // for the file first.
        if (age >= kIndexMaxAgeSeconds) {
            RemoveFile(klPath);
            RemoveFile(exrPath);
            return;
        }
    }
}

void CHistDataDispatcher::Start() {
    if (m_started) return;
    m_started = 1;
    {
        // The lock is for the destructor, which may call AbortRequest from another thread while
        // the pointer is being set.
        std::lock_guard<std::mutex> guard(m_downloaderLock);
        m_downloader = std::make_unique<CHistDataDownloader>();
    }
    m_klIndex = std::make_unique<CHistDataKLIndex>();
    m_klRecord = std::make_unique<CHistDataKLRecord>();
    m_exrIndex = std::make_unique<CHistDataExrIndex>();
    m_exrRecord = std::make_unique<CHistDataExrRecord>();
    // The records are handed over before the pool starts, so no writer runs without them.
    m_taskMgr.SetRecords(m_klRecord.get(), m_exrRecord.get());
    m_taskMgr.SetStop(false);
    m_taskMgr.StartPool();
}

void CHistDataDispatcher::Stop() {
    if (!m_started) return;
    m_started = 0;
    // The writers stop first, then the task manager lets go of the records, and only then are the
    // records freed; in another order a writer could use a destroyed one.
    m_taskMgr.StopAll();
    m_taskMgr.SetRecords(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> guard(m_downloaderLock);
        m_downloader.reset();
    }
    m_klIndex.reset();
    m_exrIndex.reset();
    m_klRecord.reset();
    m_exrRecord.reset();
}
