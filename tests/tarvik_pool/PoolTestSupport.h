#pragma once
// Helpers of the pool tests: stock-file entries, batches for given database files, waits.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/HistDbWriterTestData.h"
#include "support/SqliteProbe.h"
#include "tarvik/core/HistDataMetaItem.h"
#include "tarvik/core/WriteDbTaskMgr.h"

inline HistDataMetaItem MakeMeta(const std::wstring& name, const std::wstring& updateTime = L"20261215") {
    HistDataMetaItem meta;
    meta.FileName = name;
    meta.UpdateTime = updateTime;
    meta.FileSize = 1234;
    meta.CheckCode = L"00112233445566778899aabbccddeeff";
    meta.FileUrl = L"http://127.0.0.1/files/" + name;
    return meta;
}

// rows rows of one stock starting at time key firstKey.
inline KLineDbBatch MakeRowsBatch(const std::wstring& path, int64_t stockId, int rows,
                                  uint32_t firstKey = 1700000000) {
    std::vector<KLineRowData> list;
    for (int i = 0; i < rows; ++i)
        list.push_back(MakeKLineRow(firstKey + static_cast<uint32_t>(i) * 60, 10.0f + i, "20261215"));
    std::vector<KLineStockData> stocks;
    stocks.push_back(MakeKLineStock(stockId, 1, std::move(list)));
    return MakeKLineBatch(path, std::move(stocks));
}

// Waits for the manager's batches (each wakes the wait) until done() holds or the deadline passes.
inline bool WaitForJobs(CWriteDbTaskMgr& manager, const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) return false;
        const unsigned seen = manager.GetDoneSequence();
        if (done()) return true;
        manager.WaitForBatchDone(
            seen, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    }
    return true;
}

inline bool AllJobsFinished(CWriteDbTaskMgr& manager, int expectedFinished) {
    int finished = 0;
    return manager.GetPendingJobCount(&finished) == 0 && finished == expectedFinished;
}
