// Real files end to end: stock files built by the test-data builder are served over loopback HTTP,
// downloaded, size- and MD5-checked, unzipped, parsed, written to the history databases and read back
// with the SQLite C interface.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "common/Utf8.h"
#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/CheckDownloadedFile.h"
#include "tarvik/core/HistDataDownloader.h"
#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataExrWriter.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"
#include "tools/histdata-builder/DataFileWriter.h"
#include "tools/histdata-builder/DataSet.h"
#include "tools/histdata-builder/SampleDataSet.h"
#include "tools/histdata-server/HistDataServer.h"

namespace {

using histbuild::BuildExRightDataFile;
using histbuild::BuildKLineDataFile;
using histbuild::CDataSet;
using histbuild::PackageSpec;
using histbuild::ZipEntrySpec;

const uint32_t kDay1 = 1765756800;  // 2025-12-15 00:00:00 UTC
const uint32_t kDay2 = kDay1 + 86400;
const uint32_t kDay3 = kDay2 + 86400;

// The downloader rejects a null sink, so the fixture passes this one. Outcomes are read from the
// return value of Download, which leaves nothing for the callback to do.
class NullSink : public IHistDataDownloadSink {
public:
    void OnDownloadFileFinish(bool, const std::wstring&, const std::wstring&, const std::wstring&) override {}
};

// One bar in the raw integer units of the stock file. Prices are scaled by 1e9, so 12500000000 is
// 12.5. Initialisers are positional and the order is open, close, high, low, so a bar written in
// the usual open-high-low-close order would compile and swap values silently.
struct Bar {
    uint64_t stockId;
    uint32_t timeKey;
    uint64_t open, close, high, low;
    uint64_t volume, turnover;
    uint32_t pe, turnoverRate;
};

// Builds one group whose bars share a type, a market, a code and an update time. The update time
// belongs to the group, not to the bar, so bars that need different versions must go into separate
// groups.
APKline::KlineGroup MakeGroup(uint32_t klineType, const std::string& updateTime, uint64_t market,
                              const char* code, const std::vector<Bar>& bars) {
    APKline::KlineGroup group;
    group.set_kline_type(klineType);
    group.set_update_time(updateTime);
    for (const Bar& bar : bars) {
        APKline::KlineItem* item = group.add_kline_record();
        item->set_stock_id(bar.stockId);
        item->set_market_code(market);
        item->set_stock_code(code);
        item->set_time_key(bar.timeKey);
        item->set_open_price(bar.open);
        item->set_close_price(bar.close);
        item->set_highest_price(bar.high);
        item->set_lowest_price(bar.low);
        item->set_volume(bar.volume);
        item->set_turnover(bar.turnover);
        item->set_pe(bar.pe);
        item->set_turnover_rate(bar.turnoverRate);
    }
    return group;
}

// One KLData row as read back.
struct KLRow {
    int64_t stockId;
    int64_t timeKey;
    std::string timeDesc;
    double open, close, high, low;
    int64_t volume;
    double turnover, pe, turnoverRate;
    std::string updateTime;
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    // SQLite gives a null pointer for an SQL NULL, which becomes an empty string here. The text is
    // copied because SQLite's buffer is valid only until the statement steps on or the column is
    // converted.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Runs the query on the file (read-only) and hands each row to onRow.
template <class OnRow>
void QueryRows(const std::string& path, const char* sql, OnRow onRow) {
    // ASSERT_TRUE needs a void function and leaves only this helper, not the test that called it.
    // After a failed query the caller carries on with no rows, so tests check the row count before
    // they index into a result.
    ASSERT_TRUE(ForEachSqliteRow(path, sql, onRow)) << path << ": " << sql;
}

std::vector<KLRow> ReadKLRows(const std::string& path) {
    std::vector<KLRow> rows;
    QueryRows(
        path,
        "SELECT stock_id, time_key, time_desc, open_price, close_price, highest_price, lowest_price, volume, "
        "turnover, pe, turnover_rate, update_time FROM KLData ORDER BY stock_id, time_key",
        [&](sqlite3_stmt* s) {
            // The fields are filled by position, so the column order in the SELECT, the indexes 0
            // to 11 and the member order of KLRow must change together.
            rows.push_back(
                KLRow{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), ColumnText(s, 2),
                      sqlite3_column_double(s, 3), sqlite3_column_double(s, 4), sqlite3_column_double(s, 5),
                      sqlite3_column_double(s, 6), sqlite3_column_int64(s, 7), sqlite3_column_double(s, 8),
                      sqlite3_column_double(s, 9), sqlite3_column_double(s, 10), ColumnText(s, 11)});
        });
    return rows;
}

// A price as the program stores it: the integer / 1e9 in double, kept as float.
double StoredPrice(uint64_t raw) {
    // The narrowing to float is deliberate. 12345678901 becomes 12.345678901 as a double, then
    // loses its last digits as a float, and widening back does not restore them. Tests can
    // therefore compare with exact equality instead of a tolerance.
    return static_cast<double>(static_cast<float>(static_cast<double>(raw) / 1e9));
}

class StockFilePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHistLog();
        // The server must be running before Publish, which asks it for the base URL that the data
        // set is written with.
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { m_server.Stop(); }

    void Publish(const CDataSet& dataSet) {
        // Clearing the root first means a second Publish in the same test serves the new data set
        // alone, with no stock file or index left from the earlier one.
        std::filesystem::remove_all(ServerRoot());
        std::string error;
        ASSERT_TRUE(dataSet.Write(ServerRoot(), m_server.GetBaseUrl(), error)) << error;
    }

    std::string ServerRoot() const { return m_env.Root() + "/server"; }
    std::string DataDir() const { return m_env.DefaultDataDir(); }

    // Downloads an index into its place in the data folder and loads it.
    template <class Index>
    std::vector<HistDataMetaItem> FetchIndex(Index& index, const char* serverPath,
                                             const std::wstring& localPath) {
        std::wstring url = Utf8ToWide((m_server.GetBaseUrl() + serverPath).c_str());
        // The name is the part after the last slash. Without a slash, rfind gives npos, and npos +
        // 1 wraps to 0, so the whole path is used as the name.
        const std::wstring name = localPath.substr(localPath.rfind(L'/') + 1);
        EXPECT_TRUE(m_downloader.Download(name.c_str(), localPath.c_str(), url.c_str(), &m_sink))
            << serverPath;
        EXPECT_TRUE(index.LoadIndexFile(localPath.c_str())) << serverPath;
        // GetMetaList hands out a pointer and a count. The items are copied into a vector, so the
        // caller's loop does not depend on that pointer. With the initial null and 0 the result is
        // an empty vector.
        const HistDataMetaItem* items = nullptr;
        int count = 0;
        index.GetMetaList(items, count);
        return std::vector<HistDataMetaItem>(items, items + count);
    }

    // Download, check, unzip and parse one stock file as the program does with a listed item.
    template <class Batch, class Parse>
    bool LoadStockFile(const HistDataMetaItem& item, std::vector<Batch>& batches, Parse parse) {
        // A null path makes the downloader save under the file name in its cache folder, which is
        // why the path is rebuilt below from GetDownloadCacheDir. No size bound is passed, so a
        // body of the wrong length gets as far as the file check.
        if (!m_downloader.Download(item.FileName.c_str(), nullptr, item.FileUrl.c_str(), &m_sink))
            return false;
        const std::wstring path = GetDownloadCacheDir() + item.FileName;
        // Size and check code are compared before the archive is opened, so a damaged file adds
        // nothing to batches.
        if (!CheckDownloadedFile(item.FileSize, item.CheckCode, path)) return false;
        ZipArchiveHandle* zip = OpenZipArchive(path);
        if (!zip) return false;
        ZipEntryInfo info;
        // Index -1 asks for the archive as a whole and returns the number of entries in
        // info.index. An archive with no entries counts as a failure.
        bool ok = GetZipEntry(zip, -1, &info) == ZIP_OK && info.index > 0;
        // The count is saved because the loop reuses info for the single entries and overwrites
        // it.
        const int entries = info.index;
        const std::wstring dir = path.substr(0, path.rfind(L'/') + 1);
        for (int i = 0; ok && i < entries; ++i) {
            ok = GetZipEntry(zip, i, &info) == ZIP_OK;
            // Entries are unpacked beside the archive under their own name plus .dat, so part_a
            // becomes part_a.dat. Once ok is false the remaining steps are skipped by
            // short-circuit and the loop ends.
            const std::wstring out = dir + info.name + L".dat";
            ok = ok && ExtractZipEntry(zip, i, out) == ZIP_OK;
            // Parsed batches are appended in entry order, so those of part_a come before those of
            // part_b. If a later entry fails, the batches of earlier ones stay in the vector
            // although the result is false.
            ok = ok && parse(HistPathToNarrow(out).c_str(), batches, nullptr);
            // The unpacked file is removed whether or not parsing worked. Removing a file that was
            // never created is no error, so this also holds after a failed extraction.
            std::filesystem::remove(HistPathToNarrow(out));
        }
        CloseZipArchive(zip);
        return ok;
    }

    // The whole K-line path: index, every listed stock file, one writer per batch.
    void RunKLine() {
        CHistDataKLIndex index;
        for (const HistDataMetaItem& item : FetchIndex(index, "/data_index", GetTodayKLIndexPath())) {
            std::vector<KLineDbBatch> batches;
            EXPECT_TRUE(LoadStockFile(item, batches, ParseKLDataFile));
            // Batches are written in the order they were parsed, so a later batch can meet rows
            // stored by an earlier one. The version tests below rely on this.
            for (const KLineDbBatch& batch : batches) EXPECT_TRUE(CHistDataKLWriter().WriteKLData(batch));
        }
    }

    void RunExRight() {
        CHistDataExrIndex index;
        for (const HistDataMetaItem& item : FetchIndex(index, "/exright_index", GetTodayExrIndexPath())) {
            std::vector<ExRightDbBatch> batches;
            EXPECT_TRUE(LoadStockFile(item, batches, ParseExrDataFile));
            for (const ExRightDbBatch& batch : batches) EXPECT_TRUE(CHistDataExrWriter().WriteExrData(batch));
        }
    }

    // The environment is declared first because the server's initialiser reads its root path, and
    // members are built in declaration order. The folder given to the server must stay equal to
    // ServerRoot, where Publish writes.
    TarvikTestEnv m_env;
    histserver::CHistDataServer m_server{m_env.Root() + "/server"};
    CHistDataDownloader m_downloader;
    NullSink m_sink;
};

const Bar kHkDay1{1001,        kDay1,  12345678901, 12500000000, 12600000000,
                  12000000000, 123456, 1234567,     15500,       12345};
// The old and new bars share stock 1001 and kDay2 but differ in each value, so a row read back
// shows which copy was kept: open is 1.0 from the old one and 2.0 from the new one.
const Bar kHkDay2Old{1001, kDay2, 1000000000, 1100000000, 1200000000, 900000000, 10, 20, 30, 40};
const Bar kHkDay2New{1001, kDay2, 2000000000, 2100000000, 2200000000, 1900000000, 11, 21, 31, 41};
// Same key as kHkDay1, with 9 in each value field, so a wrong overwrite would show in any column.
const Bar kHkDay1Stale{1001, kDay1, 9, 9, 9, 9, 9, 9, 9, 9};
const Bar kOtherStock{1003, kDay1, 7000000000, 7000000000, 7000000000, 7000000000, 1, 2, 3, 4};
const Bar kUsBar{2002, kDay1, 123456789, 123456789, 123456789, 123456789, 5, 6, 7, 8};

// Five Hong Kong bars make three rows, since two of them repeat a key. For kDay2 the second copy
// is newer (09:00 after 08:00), and for kDay1 it is older (07:00 before 08:00). One US bar in a
// package of its own covers the other market and the five-minute type.
CDataSet FirstRunDataSet() {
    CDataSet dataSet;
    PackageSpec hk{"hk_day_01234.zip", "20261215080000", {}};
    hk.entries.push_back(ZipEntrySpec{
        "part_a",
        BuildKLineDataFile({MakeGroup(2, "20261215080000", 1, "01234", {kHkDay1, kHkDay2Old}),
                            MakeGroup(2, "it's \"quoted\" and far too long", 1, "01234", {kOtherStock})}),
        true});
    hk.entries.push_back(
        ZipEntrySpec{"part_b",
                     BuildKLineDataFile({MakeGroup(2, "20261215090000", 1, "01234", {kHkDay2New}),
                                         MakeGroup(2, "20261215070000", 1, "01234", {kHkDay1Stale})}),
                     false});
    dataSet.AddKLinePackage(std::move(hk));
    PackageSpec us{"us_5min_VRNX.zip", "20261215080000", {}};
    us.entries.push_back(ZipEntrySpec{
        "bars", BuildKLineDataFile({MakeGroup(6, "20261215080000", 2, "VRNX", {kUsBar})}), true});
    dataSet.AddKLinePackage(std::move(us));
    return dataSet;
}

TEST_F(StockFilePipelineTest, KLineRowsReachTheDatabasesAsBuilt) {
    Publish(FirstRunDataSet());
    RunKLine();

    const std::vector<KLRow> hk = ReadKLRows(DataDir() + "hist_hk/hknor_kl_day_1.db");
    ASSERT_EQ(hk.size(), 3u);
    const KLRow& first = hk[0];
    EXPECT_EQ(first.stockId, 1001);
    EXPECT_EQ(first.timeKey, kDay1);
    EXPECT_EQ(first.timeDesc, "2025-12-15 08:00:00");
    // Prices go through float, so the expected value must take the same path. 12.5 and 12.0 are
    // exact in float and can be written as plain literals, while 12.6 needs the f suffix.
    EXPECT_EQ(first.open, StoredPrice(kHkDay1.open));
    EXPECT_NE(first.open, 12.345678901);  // single precision on the way
    EXPECT_EQ(first.close, 12.5);
    EXPECT_EQ(first.high, 12.6f);
    EXPECT_EQ(first.low, 12.0);
    EXPECT_EQ(first.volume, 123456);
    // Turnover and pe are scaled by 1000: 1234567 is stored as 1234.567 and 15500 as 15.5.
    EXPECT_EQ(first.turnover, static_cast<double>(1234.567f));
    EXPECT_EQ(first.pe, 15.5);
    // The rate is divided by 1000 and then by 100, so 12345 becomes 12.345 and then 0.12345. The
    // expression repeats the division in float, because a literal 0.12345 could differ in the last
    // bits.
    EXPECT_EQ(first.turnoverRate, static_cast<double>(12.345f / 100.0f));
    EXPECT_EQ(first.updateTime, "20261215080000") << "the stale copy in part_b lost";

    const KLRow& second = hk[1];
    EXPECT_EQ(second.timeKey, kDay2);
    EXPECT_EQ(second.open, 2.0) << "the newer copy in part_b won";
    EXPECT_EQ(second.volume, 11);
    EXPECT_EQ(second.updateTime, "20261215090000");

    EXPECT_EQ(hk[2].stockId, 1003);
    // Single and double quotes are stored as exclamation marks and the text is cut to 19
    // characters, which ends it at the f of "far".
    EXPECT_EQ(hk[2].updateTime, "it!s !quoted! and f");

    const std::vector<KLRow> us = ReadKLRows(DataDir() + "hist_us/us_kl_min5_130.db");  // 2002 mod 156
    ASSERT_EQ(us.size(), 1u);
    EXPECT_EQ(us[0].stockId, 2002);
    EXPECT_EQ(us[0].timeDesc, "2025-12-14 19:00:00");  // US winter time
    EXPECT_EQ(us[0].open, StoredPrice(kUsBar.open));

    // The archive stays in the cache after loading, while the unpacked entry is gone.
    EXPECT_TRUE(std::filesystem::exists(DataDir() + "DownloadCache/hk_day_01234.zip"));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "DownloadCache/part_a.dat"));
}

// Versions are compared row by row through the group's update time. The package here is newer as a
// whole, yet one of its groups is older than the stored row and must not replace it.
TEST_F(StockFilePipelineTest, ANewerVersionReplacesOnlyNewerRows) {
    Publish(FirstRunDataSet());
    RunKLine();

    CDataSet update;
    PackageSpec hk{"hk_day_01234.zip", "20261216080000", {}};
    Bar day1 = kHkDay1;
    day1.open = 3000000000;
    Bar day2 = kHkDay2New;
    day2.open = 4000000000;
    // A copy of the first bar under a key that is not stored yet, so it must be inserted rather
    // than replace anything.
    Bar day3 = kHkDay1;
    day3.timeKey = kDay3;
    hk.entries.push_back(
        ZipEntrySpec{"update",
                     BuildKLineDataFile({MakeGroup(2, "20261216080000", 1, "01234", {day1, day3}),
                                         MakeGroup(2, "20261215000000", 1, "01234", {day2})}),
                     true});
    update.AddKLinePackage(std::move(hk));
    // The package keeps its file name, so the second run has to overwrite the cached archive. The
    // old bytes would not match the size and check code in the new index.
    Publish(update);
    RunKLine();

    const std::vector<KLRow> hk1001 = ReadKLRows(DataDir() + "hist_hk/hknor_kl_day_1.db");
    // Three rows from the first run plus the new day. Sorted by stock and time, they are days 1 to
    // 3 of stock 1001, then stock 1003.
    ASSERT_EQ(hk1001.size(), 4u);
    EXPECT_EQ(hk1001[0].open, 3.0);
    EXPECT_EQ(hk1001[0].updateTime, "20261216080000");
    EXPECT_EQ(hk1001[0].timeDesc, "2025-12-15 08:00:00");
    EXPECT_EQ(hk1001[1].open, 2.0) << "an older version text leaves the stored row";
    EXPECT_EQ(hk1001[1].updateTime, "20261215090000");
    EXPECT_EQ(hk1001[2].timeKey, kDay3);
    EXPECT_EQ(hk1001[3].stockId, 1003);
}

TEST_F(StockFilePipelineTest, ExRightRowsReachTheDatabaseAsBuilt) {
    ExRightGroup group;
    group.set_update_time("20261215'080000");
    ExRight_Item* item = group.add_exright_record();
    item->set_stock_id(1001);
    item->set_market_code(1);
    item->set_stock_code("01234");
    item->set_ex_date(1700000000);
    // Two flag bits are combined to show that the mask is stored as one number, 64 + 16 = 80.
    item->set_ert_flag(64 | 16);
    item->set_allot_base(10);
    item->set_allot_ert(3);
    item->set_allot_price(123456);      // 1.23456 -> 1.235
    item->set_dividend_amount(250000);  // 2.5
    // The value is above the signed 32-bit maximum of 2147483647, so it reads back as 4000000000 -
    // 4294967296 = -294967296.
    item->set_dividend_special_base(4000000000u);
    item->set_fwd_factor_a(-123456789);  // -1234.56789 -> -1234.5679
    item->set_bwd_factor_b(1);           // 0.00001 -> 0
    // The literal is split after \x8F because a hex escape takes all hex digits that follow, and
    // the digits 1 and 0 would become part of it. The multi-byte characters must come back
    // unchanged while both kinds of quote are replaced.
    item->set_sc_txt(
        "\xE6\xAF\x8F"
        "10\xE8\x82\xA1 'special' \"cash\"");
    // Longer than the stored text may be: 200 characters go in and the first 159 come back.
    item->set_tc_txt(std::string(200, 't'));
    CDataSet dataSet;
    PackageSpec hk{"hk_01234.zip", "20261215080000", {}};
    hk.entries.push_back(ZipEntrySpec{"events", BuildExRightDataFile({group}), true});
    dataSet.AddExRightPackage(std::move(hk));
    Publish(dataSet);
    RunExRight();

    // The checks inside the callback do not run when there is no row, so the count after the query
    // is what catches an empty table.
    int rows = 0;
    QueryRows(DataDir() + "hist_hk/hk_exr.db",
              "SELECT stock_id, ex_date, ert_flag, allot_base, allot_ert, allot_price, dividend_amount, "
              "dividend_special_base, fwd_factor_a, bwd_factor_b, sc_txt, tc_txt, update_time FROM ERTData",
              [&](sqlite3_stmt* s) {
                  ++rows;
                  EXPECT_EQ(sqlite3_column_int64(s, 0), 1001);
                  EXPECT_EQ(sqlite3_column_int64(s, 1), 1700000000);
                  EXPECT_EQ(sqlite3_column_int64(s, 2), 80);
                  EXPECT_EQ(sqlite3_column_int64(s, 3), 10);
                  EXPECT_EQ(sqlite3_column_int64(s, 4), 3);
                  EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 5), 1.235);
                  EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 6), 2.5);
                  EXPECT_EQ(sqlite3_column_int64(s, 7),
                            static_cast<int32_t>(4000000000u));  // taken as signed
                  EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 8), -1234.5679);
                  EXPECT_EQ(sqlite3_column_double(s, 9), 0.0);
                  EXPECT_EQ(ColumnText(s, 10),
                            "\xE6\xAF\x8F"
                            "10\xE8\x82\xA1 !special! !cash!");
                  EXPECT_EQ(ColumnText(s, 11), std::string(159, 't'));
                  EXPECT_EQ(ColumnText(s, 12), "20261215!080000");
              });
    EXPECT_EQ(rows, 1);
}

TEST_F(StockFilePipelineTest, ADamagedDownloadFailsTheCheck) {
    Publish(FirstRunDataSet());
    CHistDataKLIndex index;
    const std::vector<HistDataMetaItem> items = FetchIndex(index, "/data_index", GetTodayKLIndexPath());
    ASSERT_FALSE(items.empty());
    // The server still sends a complete response, but its length disagrees with the index. The
    // index is fetched before the fault is set and is not affected.
    m_server.SetFault("/files/hk_day_01234.zip", histserver::Fault::WrongSize);
    std::vector<KLineDbBatch> batches;
    EXPECT_FALSE(LoadStockFile(items[0], batches, ParseKLDataFile));
    EXPECT_TRUE(batches.empty());
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "hist_hk/hknor_kl_day_1.db"));
}

int64_t CountRows(const std::string& path, const char* table) {
    // Starting at -1 keeps a failed query apart from an empty table, which would give 0.
    int64_t count = -1;
    QueryRows(path, (std::string("SELECT count(*) FROM ") + table).c_str(),
              [&](sqlite3_stmt* s) { count = sqlite3_column_int64(s, 0); });
    return count;
}

TEST_F(StockFilePipelineTest, TheSampleDataSetLoadsCompletely) {
    histbuild::SampleOptions options;
    options.barsPerFile = 30;
    Publish(histbuild::MakeSampleDataSet(options));
    RunKLine();
    RunExRight();

    // Each stock file lands in a database chosen by market, bar type and number, so one row here
    // stands for one file. With 30 bars per file a K-line table must hold exactly 30 rows, which
    // shows that no bar was lost or merged.
    const struct {
        const char* file;
        const char* table;
        int64_t rows;
    } expected[] = {
        {"hist_hk/hknor_kl_day_1.db", "KLData", 30}, {"hist_hk/hknor_kl_min5_65.db", "KLData", 30},
        {"hist_us/us_kl_day_0.db", "KLData", 30},    {"hist_us/us_kl_min5_130.db", "KLData", 30},
        {"hist_cn/cn_kl_day_1.db", "KLData", 30},    {"hist_cn/cn_kl_min5_39.db", "KLData", 30},
        {"hist_hk/hk_exr.db", "ERTData", 3},         {"hist_us/us_exr.db", "ERTData", 3},
        {"hist_cn/cn_exr.db", "ERTData", 3},
    };
    for (const auto& e : expected) EXPECT_EQ(CountRows(DataDir() + e.file, e.table), e.rows) << e.file;
}

TEST_F(StockFilePipelineTest, WrapPackageHoldsBothIndexesAndTheStockFiles) {
    const CDataSet dataSet = FirstRunDataSet();
    const std::string wrap = m_env.Root() + "/wrap.zip";
    std::string error;
    // The base URL is a placeholder. The test reads the package from disk and downloads nothing.
    ASSERT_TRUE(dataSet.WriteWrapPackage(wrap, "20261215", "http://127.0.0.1:1", error)) << error;

    ZipArchiveHandle* zip = OpenZipArchive(TarvikTestEnv::Widen(wrap));
    ASSERT_NE(zip, nullptr);
    ZipEntryInfo info;
    ASSERT_EQ(GetZipEntry(zip, -1, &info), ZIP_OK);
    std::vector<std::wstring> names;
    // The count is copied into n before the first pass, because GetZipEntry overwrites info.index.
    for (int i = 0, n = info.index; i < n; ++i) {
        ASSERT_EQ(GetZipEntry(zip, i, &info), ZIP_OK);
        names.push_back(info.name);
    }
    // The order is fixed: the K-line index, its stock files in the order they were added, then the
    // ex-right index, which is present although this data set has no ex-right package. The
    // extraction below relies on entries 0 and 1.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kl_index_20261215.dat", L"hk_day_01234.zip",
                                                L"us_5min_VRNX.zip", L"exr_index_20261215.dat"}));

    // The index inside lists the stock file beside it with its true size and MD5.
    const std::wstring indexPath = TarvikTestEnv::Widen(m_env.Root() + "/kl_index.dat");
    const std::wstring stockPath = TarvikTestEnv::Widen(m_env.Root() + "/hk_day_01234.zip");
    ASSERT_EQ(ExtractZipEntry(zip, 0, indexPath), ZIP_OK);
    ASSERT_EQ(ExtractZipEntry(zip, 1, stockPath), ZIP_OK);
    CloseZipArchive(zip);
    CHistDataKLIndex index;
    ASSERT_TRUE(index.LoadIndexFile(indexPath.c_str()));
    const HistDataMetaItem* items = nullptr;
    int count = 0;
    index.GetMetaList(items, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(items[0].FileName, L"hk_day_01234.zip");
    EXPECT_EQ(items[0].UpdateTime, L"20261215080000");
    EXPECT_TRUE(CheckDownloadedFile(items[0].FileSize, items[0].CheckCode, stockPath));
}

}  // namespace
