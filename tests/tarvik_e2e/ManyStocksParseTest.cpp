// Stock files of many stocks, served over loopback, downloaded, checked, unzipped and parsed: the parse's
// time grows with the stocks, not with their square, and it gives the rows that merging record by record
// gives (per database file one row per stock and key, the first record with the greatest version text).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/CheckDownloadedFile.h"
#include "tarvik/core/HistDataDownloader.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDbPath.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"
#include "tools/histdata-builder/DataFileWriter.h"
#include "tools/histdata-builder/DataSet.h"
#include "tools/histdata-builder/ManyStocksDataFile.h"
#include "tools/histdata-server/HistDataServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The two sizes differ by a factor of 8, the factor on which kAllowedGrowth is built.
constexpr int kFewStocks = 10000;
constexpr int kManyStocks = 80000;
// A fixed seed gives the same stocks in every run, so a failure can be repeated.
constexpr uint32_t kSeed = 34;
// Proportional work takes about 8 times as long for 8 times the stocks; the margin covers caches and load.
constexpr double kAllowedGrowth = 3.0 * 8.0;
constexpr int kTimedRuns = 2;

// The tests go by the result of Download() itself, so the finish callback has nothing to do.
class NullSink : public IHistDataDownloadSink {
public:
    void OnDownloadFileFinish(bool, const std::wstring&, const std::wstring&, const std::wstring&) override {}
};

// One stock as merging record by record leaves it: its key's version text per row key.
struct ExpectedStock {
    int64_t stockId = 0;
    // Stays 0 for ex-right data, which has no K-line type.
    int klineType = 0;
    int market = 0;
    std::string code;
    // The map keeps rows in ascending key order, and the parser's rows are compared in that order.
    std::map<uint32_t, std::string> versions;
};

struct ExpectedBatch {
    std::wstring path;
    std::vector<ExpectedStock> stocks;  // in order of first appearance
    // Maps stock id and K-line type to a position in stocks. Positions, unlike pointers, stay
    // valid while the vector grows.
    std::map<std::pair<int64_t, int>, size_t> stockAt;
};

// Groups are taken in file order and records in group order; a row is replaced only by a greater version.
class ExpectedBatches {
public:
    void Add(const std::wstring& path, int64_t stockId, int klineType, int market, const std::string& code,
             uint32_t rowKey, const std::string& version) {
        // Batches keep the order in which their paths first appear, and the parser's batches must
        // come in the same order.
        auto batch = std::find_if(m_batches.begin(), m_batches.end(),
                                  [&](const ExpectedBatch& b) { return b.path == path; });
        if (batch == m_batches.end()) batch = m_batches.insert(m_batches.end(), ExpectedBatch{path, {}, {}});
        // For a new stock the position stored is the current size, which is right only because the
        // push_back follows at once. For a known stock nothing is stored and at points to its old
        // position. Market and code stay those of its first record.
        const auto [at, added] = batch->stockAt.try_emplace({stockId, klineType}, batch->stocks.size());
        if (added) batch->stocks.push_back(ExpectedStock{stockId, klineType, market, code, {}});
        std::map<uint32_t, std::string>& versions = batch->stocks[at->second].versions;
        const auto [row, fresh] = versions.try_emplace(rowKey, version);
        // Versions are compared as text and must be strictly greater to replace: "20261215080000"
        // replaces "20261214080000", while an equal text leaves the first record in place.
        if (!fresh && row->second < version) row->second = version;
    }
    // Call this after the last Add(): sorting moves the stocks but leaves the positions in stockAt
    // as they were.
    void OrderStocksByKey() {
        for (ExpectedBatch& batch : m_batches) {
            std::sort(batch.stocks.begin(), batch.stocks.end(),
                      [](const ExpectedStock& a, const ExpectedStock& b) {
                          return a.stockId != b.stockId ? a.stockId < b.stockId : a.klineType < b.klineType;
                      });
        }
    }
    const std::vector<ExpectedBatch>& Batches() const { return m_batches; }

private:
    std::vector<ExpectedBatch> m_batches;
};

// Merges the plain way, one record at a time, to give the K-line result that the parser has to
// match. The version text belongs to the group, so all records of one group carry the same one.
ExpectedBatches ExpectKLine(const std::vector<APKline::KlineGroup>& groups) {
    ExpectedBatches expected;
    for (const APKline::KlineGroup& group : groups) {
        for (const APKline::KlineItem& item : group.kline_record()) {
            const int market = static_cast<int>(item.market_code());
            const int type = static_cast<int>(group.kline_type());
            std::wstring path;
            // A record whose type, market and stock give no database path is left out, and the
            // parser must leave it out too.
            if (!GetKLDbPath(type, market, static_cast<int64_t>(item.stock_id()), path)) continue;
            expected.Add(path, static_cast<int64_t>(item.stock_id()), type, market, item.stock_code(),
                         item.time_key(), group.update_time());
        }
    }
    // K-line stocks are expected in order of stock id and then type, not in the order they appear
    // in the file.
    expected.OrderStocksByKey();
    return expected;
}

// The same merge for ex-right records, with the market alone choosing the database and ex_date as
// the row key.
ExpectedBatches ExpectExRight(const std::vector<ExRightGroup>& groups) {
    ExpectedBatches expected;
    for (const ExRightGroup& group : groups) {
        for (const ExRight_Item& item : group.exright_record()) {
            const int market = static_cast<int>(item.market_code());
            std::wstring path;
            if (!GetExrDbPath(market, path)) continue;
            expected.Add(path, static_cast<int64_t>(item.stock_id()), 0, market, item.stock_code(),
                         item.ex_date(), group.update_time());
        }
    }
    // Not sorted: ex-right stocks are expected in the order of their first appearance.
    return expected;
}

// One row as compared: database file, stock, K-line type, market, code, row key, version text.
using MergedRow = std::tuple<std::wstring, int64_t, int, int, std::string, uint32_t, std::string>;

// These overloads hide the differences between the two kinds of data, so that one RowsOf template
// can flatten both.
int KLineTypeOf(const KLineStockData& stock) {
    return stock.kline_type;
}
int KLineTypeOf(const ExRightStockData&) {
    return 0;
}
uint32_t RowKeyOf(const KLineRowData& row) {
    return row.time_key;
}
uint32_t RowKeyOf(const ExRightRowData& row) {
    return row.ex_date;
}

// Flattens batches, stocks and rows without sorting, so a wrong order in the parser's result shows
// up as a difference.
template <class Batch>
std::vector<MergedRow> RowsOf(const std::vector<Batch>& batches) {
    std::vector<MergedRow> rows;
    for (const Batch& batch : batches) {
        for (const auto& stock : batch.stocks) {
            for (const auto& row : stock.rows)
                rows.emplace_back(batch.db_path, stock.stock_id, KLineTypeOf(stock), stock.market,
                                  stock.stock_code, RowKeyOf(row), row.update_time);
        }
    }
    return rows;
}

// Builds the same tuples from the expected side, field for field in the same order.
std::vector<MergedRow> RowsOf(const ExpectedBatches& expected) {
    std::vector<MergedRow> rows;
    for (const ExpectedBatch& batch : expected.Batches()) {
        for (const ExpectedStock& stock : batch.stocks) {
            for (const auto& [key, version] : stock.versions)
                rows.emplace_back(batch.path, stock.stockId, stock.klineType, stock.market, stock.code, key,
                                  version);
        }
    }
    return rows;
}

// Batches, stocks and rows in the same order with the same contents; the first difference is shown.
template <class Batch>
void ExpectBatchesAsMerged(const std::vector<Batch>& batches, const ExpectedBatches& expected) {
    const std::vector<MergedRow> got = RowsOf(batches);
    const std::vector<MergedRow> want = RowsOf(expected);
    EXPECT_EQ(got.size(), want.size());
    // With both ends given, mismatch stops at the end of the shorter list, so lists of different
    // length are compared without reading past either.
    const auto [gotAt, wantAt] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    // When one list is just the beginning of the other there is no differing pair to print, and
    // the size check above reports the failure.
    if (gotAt != got.end() && wantAt != want.end()) {
        ADD_FAILURE() << "row " << (gotAt - got.begin()) << ": stock " << std::get<1>(*gotAt) << " key "
                      << std::get<5>(*gotAt) << " version " << std::get<6>(*gotAt) << ", expected stock "
                      << std::get<1>(*wantAt) << " key " << std::get<5>(*wantAt) << " version "
                      << std::get<6>(*wantAt);
    }
    size_t batchCount = 0;
    // Only batches with stocks are counted. An expected batch has at least one, because Add()
    // creates the batch and its first stock together.
    for (const Batch& batch : batches) batchCount += batch.stocks.empty() ? 0 : 1;
    EXPECT_EQ(batchCount, expected.Batches().size()) << "every batch holds stocks";
}

class ManyStocksParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHistLog();
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { m_server.Stop(); }

    // Serves a stock file holding the data file, fetches it as the program does (index, download, size and
    // MD5 check) and unzips it; returns the data file's path.
    std::string FetchDataFile(const std::string& name, const std::string& dataFile) {
        histbuild::CDataSet dataSet;
        dataSet.AddKLinePackage(histbuild::PackageSpec{name, "20261215080000", {{"data", dataFile, true}}});
        // A test calls this twice. Clearing the served folder removes the earlier package, so the
        // index lists one file again.
        std::filesystem::remove_all(m_env.Root() + "/server");
        std::string error;
        EXPECT_TRUE(dataSet.Write(m_env.Root() + "/server", m_server.GetBaseUrl(), error)) << error;

        const std::wstring indexPath = GetTodayKLIndexPath();
        const std::wstring indexUrl = TarvikTestEnv::Widen(m_server.GetBaseUrl() + "/data_index");
        // The index is saved to an explicit path. The stock file further down passes nullptr
        // instead and is then found in the download cache folder under its own name.
        EXPECT_TRUE(m_downloader.Download(L"index", indexPath.c_str(), indexUrl.c_str(), &m_sink));
        CHistDataKLIndex index;
        EXPECT_TRUE(index.LoadIndexFile(indexPath.c_str()));
        const HistDataMetaItem* items = nullptr;
        int count = 0;
        index.GetMetaList(items, count);
        // Guards the uses of items[0]. The empty path returned here makes the later parse fail
        // too.
        if (count != 1) {
            ADD_FAILURE() << "the index lists " << count << " files";
            return std::string();
        }
        EXPECT_TRUE(
            m_downloader.Download(items[0].FileName.c_str(), nullptr, items[0].FileUrl.c_str(), &m_sink));
        const std::wstring package = GetDownloadCacheDir() + items[0].FileName;
        EXPECT_TRUE(CheckDownloadedFile(items[0].FileSize, items[0].CheckCode, package));
        ZipArchiveHandle* zip = OpenZipArchive(package);
        // EXPECT is used because ASSERT needs a function that returns void, and this one returns a
        // path.
        EXPECT_NE(zip, nullptr);
        // The package name is part of the output name, so the few-stocks and many-stocks data
        // files lie side by side.
        const std::wstring out = GetDownloadCacheDir() + TarvikTestEnv::Widen(name) + L".dat";
        EXPECT_EQ(ExtractZipEntry(zip, 0, out), ZIP_OK);
        CloseZipArchive(zip);
        return HistPathToNarrow(out);
    }

    // The fastest of some parses of each file, taken in turns so that a busy moment of the machine does not
    // weigh on one of them alone; each batches vector keeps its file's last result.
    template <class Batch, class Parse>
    std::pair<double, double> BestParseSeconds(const std::string& fewFile, const std::string& manyFile,
                                               Parse parse, std::vector<Batch>& fewBatches,
                                               std::vector<Batch>& manyBatches) {
        std::pair<double, double> best{0, 0};
        for (int run = 0; run < kTimedRuns; ++run) {
            const double few = ParseSeconds(fewFile, parse, fewBatches);
            const double many = ParseSeconds(manyFile, parse, manyBatches);
            // The first run must replace the starting zeros: a minimum taken with 0 would stay 0.
            // Later runs lower each time on its own, so the two best times may come from different
            // runs.
            best = run == 0 ? std::make_pair(few, many)
                            : std::make_pair(std::min(best.first, few), std::min(best.second, many));
        }
        return best;
    }

    template <class Batch, class Parse>
    static double ParseSeconds(const std::string& dataFile, Parse parse, std::vector<Batch>& batches) {
        // The old result is freed before the clock starts, so that its release is not counted as
        // parse time.
        batches.clear();
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(parse(dataFile.c_str(), batches, nullptr));
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    template <class Group, class Batch, class Parse, class Expect>
    void ExpectProportionalParse(const char* fewName, const char* manyName,
                                 std::vector<Group> (*make)(int, uint32_t),
                                 std::string (*build)(const std::vector<Group>&), Parse parse,
                                 Expect expect) {
        // Both sizes are made, served and unzipped before any timing, so only the parse is
        // measured. Group and Batch are named by the caller, while the parse and expect functions
        // are deduced.
        const std::vector<Group> few = make(kFewStocks, kSeed);
        const std::vector<Group> many = make(kManyStocks, kSeed);
        const std::string fewFile = FetchDataFile(fewName, build(few));
        const std::string manyFile = FetchDataFile(manyName, build(many));
        std::vector<Batch> fewBatches;
        std::vector<Batch> manyBatches;
        const auto [fewSeconds, manySeconds] =
            BestParseSeconds(fewFile, manyFile, parse, fewBatches, manyBatches);
        // The contents are checked too, so a parse that is quick because it drops or mixes up rows
        // fails.
        ExpectBatchesAsMerged(fewBatches, expect(few));
        ExpectBatchesAsMerged(manyBatches, expect(many));
        // The times go into the test report, also when the test passes.
        RecordProperty("few_stocks_seconds", std::to_string(fewSeconds));
        RecordProperty("many_stocks_seconds", std::to_string(manySeconds));
        // The limit is 3 * 8 = 24 times the shorter time. Work that grows with the square of the
        // stocks would need about 64 times, well above it. If 10000 stocks take 0.05 s, 80000 must
        // take less than 1.2 s.
        EXPECT_LT(manySeconds, kAllowedGrowth * fewSeconds)
            << kManyStocks << " stocks took " << manySeconds << " s, " << kFewStocks << " took " << fewSeconds
            << " s";
    }

    // m_env must stay declared before m_server, whose initializer uses its root folder. Members
    // are destroyed in reverse order, so the server goes before the environment.
    TarvikTestEnv m_env;
    histserver::CHistDataServer m_server{m_env.Root() + "/server"};
    CHistDataDownloader m_downloader;
    NullSink m_sink;
};

// The batch type has to be written out, since it cannot be deduced from the functions passed in.
TEST_F(ManyStocksParseTest, KLineStockFilesParseInTimeProportionalToTheirStocks) {
    ExpectProportionalParse<APKline::KlineGroup, KLineDbBatch>(
        "hk_day_few.zip", "hk_day_many.zip", histbuild::MakeManyStocksKLineGroups,
        histbuild::BuildKLineDataFile, ParseKLDataFile, ExpectKLine);
}

// The same check for ex-right data, whose expected stocks keep their file order instead of being
// sorted.
TEST_F(ManyStocksParseTest, ExRightStockFilesParseInTimeProportionalToTheirStocks) {
    ExpectProportionalParse<ExRightGroup, ExRightDbBatch>(
        "hk_few.zip", "hk_many.zip", histbuild::MakeManyStocksExRightGroups, histbuild::BuildExRightDataFile,
        ParseExrDataFile, ExpectExRight);
}

}  // namespace
