#pragma once
// The download and import state machine of the history-data program. Its parse thread ticks every 50 ms
// and, while the dialog is there and the time is inside the daily window, walks: import of local wrap
// packages, today's K-line index, the K-line stock files it lists, today's ex-right index, the ex-right stock
// files, finished; 30 s after a finished run (and a random 1-30 s pause) it starts again. Downloads run on
// the parse thread; parsed batches go to the write task manager's four writer threads.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarvik/core/HistDataDownloadSink.h"
#include "tarvik/core/HistDataMetaItem.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/HistDispatchClock.h"
#include "tarvik/core/HistDownParseThread.h"
#include "tarvik/core/WriteDbTaskMgr.h"

class CHistDataDownloader;
class CHistDataKLIndex;
class CHistDataKLRecord;
class CHistDataExrIndex;
class CHistDataExrRecord;
class IHistDataProgressSink;
struct ZipArchiveHandle;

enum HistDataDispState {
    HistDataDisp_Idle = 0,
    HistDataDisp_ImportHistData = 1,
    HistDataDisp_DownloadKLIndex = 2,
    HistDataDisp_DownloadKLStock = 3,
    HistDataDisp_DownloadExrIndex = 4,
    HistDataDisp_DownloadExrStock = 5,
    HistDataDisp_TodayFinish = 6,
    HistDataDisp_TodayFailStoped = 7,
};

class CHistDataDispatcher : public IHistDataDownloadSink {
public:
    // Starts the parse thread at once; it does nothing until the dialog has set the sink and enabled.
    explicit CHistDataDispatcher(IHistDispatchClock* clock = nullptr);
    virtual ~CHistDataDispatcher();
    CHistDataDispatcher(const CHistDataDispatcher&) = delete;
    CHistDataDispatcher& operator=(const CHistDataDispatcher&) = delete;

    // UI thread: the window and message first, then enabled.
    void SetProgressWindow(IHistDataProgressSink* window, unsigned message);
    void SetEnabled(bool enabled) { m_enabled.store(enabled ? 1 : 0); }

    virtual void OnTimer(int id);
    void OnDownloadFileFinish(bool success, const std::wstring& name, const std::wstring& path,
                              const std::wstring& url) override;
    void Start();
    void Stop();

    // Stock files, data files and the import.
    bool LoadKLStockFile(const std::wstring& path, const HistDataMetaItem* item);
    bool LoadExrStockFile(const std::wstring& path, const HistDataMetaItem* item);
    bool ParseKLDataFile(const char* path, std::vector<KLineDbBatch>& batches);
    bool ParseExrDataFile(const char* path, std::vector<ExRightDbBatch>& batches);
    void ImportHistData();
    void ImportZipFile(const std::wstring& name, const std::wstring& path, int total, int index);

    // Observation for tests and the program's own waits.
    int GetState() const { return m_state.load(); }
    int GetFailureCount() const { return m_failureCount.load(); }
    bool IsRetryPending() const { return m_retryPending.load() != 0; }
    bool IsExitSet() const { return m_exit.load(); }
    // Waits until condition() holds, checked after every tick; false when timeoutMs passes first.
    bool WaitForTickCondition(const std::function<bool()>& condition, int timeoutMs);
    // How long the destructor waits for the parse thread (25 000 ms).
    static constexpr int kParseThreadStopLimitMs = 25000;
    // The parse thread's tick: the one timer id OnTimer acts on.
    static constexpr int kParseTimerId = 100;

private:
    struct ImportPackage {
        std::vector<std::wstring> pending;  // inner stock files handed over, not yet written
        bool failed = false;                // an inner file failed: the package is examined again next run
    };

    struct DownloadStep;
    static const DownloadStep kDownloadSteps[];

    // The filtered download list of one side (K-line or ex-right) and the file being fetched.
    struct StockDownloads {
        std::vector<HistDataMetaItem> items;
        int built = 0;  // built once a run; kept when the daily window closes, so the next run continues
        int cursor = 0;
        // The entry at the cursor; null when the cursor is outside the list.
        const HistDataMetaItem* Current() const;
    };

    void SetState(int state);
    void RunSteps();
    // One step of RunSteps; false when it waits for a download, failed or reached the end.
    bool RunStep();
    int CollectWriteDbResults(bool wait);
    void ResetDownloadLists();
    void DeleteStaleIndexFiles();
    bool CheckAndDownloadKLIndex(int* pending);
    bool CheckAndDownloadKLStock(int* pending);
    bool CheckAndDownloadExrIndex(int* pending);
    bool CheckAndDownloadExrStock(int* pending);
    bool LoadKLIndexFile(const std::wstring& path);
    bool LoadExrIndexFile(const std::wstring& path);
    void PostImportProgress(float fraction);
    void PostKLStockProgress();
    void PostExrStockProgress();

    // Steps shared by the K-line and the ex-right side (the ex-right index derives from the K-line one).
    bool CheckAndDownloadIndex(CHistDataKLIndex* index, const std::wstring& path, const wchar_t* serverPath,
                               int* pending);
    template <class Index, class Record>
    bool CheckAndDownloadStock(Index* index, Record* record, StockDownloads& downloads, int* pending);
    bool LoadIndex(CHistDataKLIndex* index, const std::wstring& path, const wchar_t* finishText,
                   const wchar_t* failText);
    void PostStockProgress(int state, const StockDownloads& downloads);
    // maxBodyBytes: the bound of the body (an index's, or the size the index gives a stock file).
    bool StartDownload(const std::wstring& name, const std::wstring& path, const std::wstring& url,
                       int64_t maxBodyBytes);
    void OnTimerInWindow();
    void RestartAfterFinish();
    void RetryDownload();
    bool LoadDownloaded(const std::wstring& path);
    void HandleFinishedJobs();
    void WriteFinishedImports();
    void Post(unsigned wParam, int state);
    void NotifyTick();

    // The index entry of the stock file just downloaded, once its size and MD5 match; null (logged)
    // otherwise.
    const HistDataMetaItem* DownloadedItem(const std::wstring& path, const StockDownloads& downloads);
    // item null: the file just downloaded, at the cursor of downloads.
    template <class Batch, class Parse, class Hand>
    bool LoadStockFile(const std::wstring& path, const HistDataMetaItem* item,
                       const StockDownloads& downloads, Parse parse, Hand hand, const wchar_t* finishFormat);
    template <class Batch, class Parse>
    bool ExtractAndParse(const std::wstring& path, std::vector<Batch>& batches, Parse parse);
    // One wrap package being imported.
    struct ImportRun {
        ZipArchiveHandle* zip = nullptr;
        std::wstring packageName;
        std::map<std::wstring, int> stockEntries;  // entry name -> entry number, the index entries left out
        int entryCount = 0;
        int total = 0;  // packages of this import
        int index = 0;  // this package's position among them
        int counted = 0;
        bool stopped = false;  // the exit flag ended it
    };
    // The K-line or ex-right part of a package: its index entry and the stock files that index lists.
    template <class Index, class Lookup, class Load>
    void ImportPart(ImportRun& run, int indexEntry, const wchar_t* tempName, const wchar_t* warningFormat,
                    Lookup lookup, Load load);
    void ImportStockEntry(ImportRun& run, const HistDataMetaItem& item, int entry,
                          const wchar_t* warningFormat,
                          const std::function<bool(const std::wstring&, const HistDataMetaItem&)>& load);

    IHistDispatchClock& m_clock;
    std::mutex m_downloaderLock;  // the UI thread aborts the downloader the parse thread owns
    std::unique_ptr<CHistDataDownloader> m_downloader;
    std::unique_ptr<CHistDataKLIndex> m_klIndex;
    std::unique_ptr<CHistDataKLRecord> m_klRecord;
    std::unique_ptr<CHistDataExrIndex> m_exrIndex;
    std::unique_ptr<CHistDataExrRecord> m_exrRecord;
    CWriteDbTaskMgr m_taskMgr;

    std::atomic<IHistDataProgressSink*> m_window{nullptr};
    std::atomic<unsigned> m_progressMessage{0};
    std::atomic<int> m_enabled{0};
    int m_started = 0;
    std::atomic<bool> m_exit{false};
    std::atomic<int> m_retryPending{0};
    uint32_t m_failureTick = 0;
    std::atomic<int> m_state{HistDataDisp_Idle};
    std::atomic<int> m_failureCount{0};

    StockDownloads m_klDownloads;
    StockDownloads m_exrDownloads;

    std::wstring m_retryName;
    std::wstring m_retryUrl;
    std::wstring m_retryPath;
    int64_t m_downloadBodyLimit = 0;  // of the download started last, which a retry repeats
    std::map<std::wstring, ImportPackage> m_importPackages;
    uint32_t m_finishTick = 0;

    std::mutex m_tickLock;
    std::condition_variable m_tickDone;
    uint64_t m_ticks = 0;

    CHistDownParseThread m_parseThread;  // last: it ends before the members it uses go
};
