/*
 * Runs the K-line and ex-right writers from four threads at once and checks that no row is lost.
 * Each thread asks for its paths, writes five batches to files no other thread touches, and counts
 * its failures in its own slot. The main thread joins them all before it reads the counts and
 * opens the databases.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/HistDbWriterTestData.h"
#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataExrWriter.h"
#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistDbPath.h"

// Four writer threads, each on files of its own, as the write pool runs them; paths are asked for at the
// same time from every thread.
TEST(HistDbWritersConcurrency, WritersOnTheirOwnFilesRunSideBySide) {
    HistTestEnv env;
    constexpr int kThreads = 4;
    constexpr int kBatches = 5;
    constexpr int kExrMarkets[kThreads] = {2, 3, 1, 0};  // one ex-right file each for threads 0-2, none for 3
    // One slot per thread, sized before the threads start, so the counts need no lock; they may be
    // read once the threads are joined.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the two references stay valid because
        // the threads are joined before this function returns.
        threads.emplace_back([t, &failures, &kExrMarkets] {
            for (int b = 0; b < kBatches; ++b) {
                std::wstring klPath;
                std::wstring exrPath;
                // Type 1 buckets by s mod 780: thread t owns stock ids t, t + 4, ... below 780.
                const int64_t stockId = t + kThreads * b;
                // Thread 1, for example, gets ids 1, 5, 9, 13 and 17. Thread 3 skips the ex-right
                // lookup, so its 0 in kExrMarkets is not used.
                if (!GetKLDbPath(1, 1, stockId, klPath) ||
                    (t < 3 && !GetExrDbPath(kExrMarkets[t], exrPath))) {
                    ++failures[t];
                    continue;
                }
                CHistDataKLWriter klWriter;
                std::vector<KLineRowData> rows;
                for (uint32_t i = 0; i < 50; ++i) {
                    rows.push_back(MakeKLineRow(i * 60, 1.0f, "1"));
                }
                failures[t] +=
                    klWriter.WriteKLData(MakeKLineBatch(klPath, {MakeKLineStock(stockId, 1, rows, 1)})) ? 0
                                                                                                        : 1;
                if (t < 3) {
                    CHistDataExrWriter exrWriter;
                    failures[t] +=
                        exrWriter.WriteExrData(MakeExrBatch(exrPath, stockId, {MakeExrRow(stockId, 1, "1")}))
                            ? 0
                            : 1;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // Ids 0 to 19 are below 780, so the bucket in the file name equals the stock id.
    for (int stockId = 0; stockId < kThreads * kBatches; ++stockId) {
        const std::string file = env.DataDir() + "hist_hk/hknor_kl_min1_" + std::to_string(stockId) + ".db";
        EXPECT_EQ(SqliteProbe(file).Rows("SELECT count(*) FROM KLData"), std::vector<std::string>{"50"})
            << file;
    }
    // One thread wrote each of these files, one row per batch under a new stock id: five rows.
    for (const char* file : {"hist_us/us_exr.db", "hist_cn/cn_exr.db", "hist_hk/hk_exr.db"}) {
        EXPECT_EQ(SqliteProbe(env.DataDir() + file).Rows("SELECT count(*) FROM ERTData"),
                  std::vector<std::string>{"5"});
    }
}
