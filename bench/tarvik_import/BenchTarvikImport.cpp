// Wall time and peak memory of importing a generated set of stock files:
//   import : a wrap package in the import folder, imported by the dispatcher (parse thread: unzip, parse,
//            hand over; four writer threads: one transaction per batch, select then insert)
//   plain  : the same stock files on one thread: unzip, parse, then a plain loop of prepared inserts,
//            one transaction per batch (the insert-only time is reported too)
// Each leg runs in a child process of its own on empty database files; peak memory is the child's maximum
// resident set size.
//
// Usage: bench_tarvik_import [stock files] [stocks per file] [bars per stock]   (default 128 4 2000)
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TimeText.h"
#include "common/Utf8.h"
#include "tarvik/core/HistDataDispatcher.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"
#include "tools/histdata-builder/DataFileWriter.h"
#include "tools/histdata-builder/DataSet.h"

namespace {

using Clock = std::chrono::steady_clock;

// The defaults give 128 * 4 * 2000 = 1024000 rows. Rows widens the first factor to long, so the
// whole product is computed in that type.
struct Shape {
    int files = 128;
    int stocksPerFile = 4;
    int bars = 2000;
    long Rows() const { return static_cast<long>(files) * stocksPerFile * bars; }
};

// Travels from the child to RunLeg as raw bytes through a pipe, so it must stay trivially
// copyable, with no strings, containers or pointers. An insertSeconds of 0 means the leg does not
// time its inserts separately.
struct LegResult {
    double seconds = 0;
    double insertSeconds = 0;
    long rows = 0;
};

std::wstring Wide(const std::string& text) {
    std::wstring wide = Utf8ToWide(text.c_str());
    return wide;
}

// 5-minute bars of market 1: stock ids spread the rows over many database files.
histbuild::CDataSet MakePackageSet(const Shape& shape) {
    histbuild::CDataSet dataSet;
    for (int f = 0; f < shape.files; ++f) {
        std::vector<APKline::KlineGroup> groups;
        for (int s = 0; s < shape.stocksPerFile; ++s) {
            // Ids are unique across the whole set: with 4 stocks per file, f = 2 and s = 3 give
            // 100000 + 11 * 13 = 100143. No two stock files share a bar, so PlainInsert can insert
            // without looking for existing keys.
            const uint64_t stockId = 100000 + static_cast<uint64_t>(f * shape.stocksPerFile + s) * 13;
            APKline::KlineGroup group;
            group.set_kline_type(6);
            group.set_update_time("20261215080000");
            std::string code = "B";
            code += std::to_string(stockId);
            for (int i = 0; i < shape.bars; ++i) {
                APKline::KlineItem* item = group.add_kline_record();
                item->set_stock_id(stockId);
                item->set_market_code(1);
                item->set_stock_code(code);
                // Bars are 300 apart, so 2000 of them end at 1600000000 + 1999 * 300 = 1600599700.
                item->set_time_key(1600000000u + static_cast<uint32_t>(i) * 300u);
                const uint64_t price =
                    10000000000ull + static_cast<uint64_t>((i * 37 + s) % 1000) * 10000000ull;
                item->set_open_price(price);
                item->set_close_price(price + 20000000ull);
                item->set_highest_price(price + 50000000ull);
                // The smallest base price is 10000000000, so this unsigned subtraction cannot
                // wrap.
                item->set_lowest_price(price - 50000000ull);
                item->set_volume(100000 + static_cast<uint64_t>(i));
                item->set_turnover(item->volume() * 12345ull);
                item->set_pe(15000);
                item->set_turnover_rate(1234);
            }
            groups.push_back(std::move(group));
        }
        // All stocks of one file go into a single zip entry. The file number in the package name
        // keeps the packages apart.
        dataSet.AddKLinePackage(histbuild::PackageSpec{
            "hk_5min_B" + std::to_string(f) + ".zip",
            "20261215080000",
            {histbuild::ZipEntrySpec{"bars", histbuild::BuildKLineDataFile(groups), true}}});
    }
    return dataSet;
}

// Counts what is really in the databases, so the reported rows do not depend on what a leg
// believes it wrote. A file that cannot be opened or has no KLData table adds nothing.
long CountStoredRows(const std::string& dataDir) {
    long rows = 0;
    for (const auto& file : std::filesystem::directory_iterator(dataDir + "hist_hk")) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM KLData", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                rows += sqlite3_column_int64(s, 0);
            // When the prepare failed the statement is still null, and finalizing null does
            // nothing.
            sqlite3_finalize(s);
        }
        // Closed even after a failed open, since SQLite normally returns a handle in that case too
        // and it has to be released.
        sqlite3_close(db);
    }
    return rows;
}

// The dispatcher imports the wrap package; done once record_import.dat names it (every row written).
LegResult RunImport(const std::string& dataDir) {
    InitHistLog();
    // The clock starts before the dispatcher is constructed, so its start-up counts as import
    // time.
    const auto start = Clock::now();
    CHistDataDispatcher dispatcher;
    dispatcher.SetEnabled(true);
    const std::string record = dataDir + "record_import.dat";
    // The condition reopens the record on each call, and a file that does not exist yet simply
    // means not done. The first line must match including its newline, so a half-written name is
    // not accepted. The name has to equal the one RunLeg gives the copied package.
    const bool done = dispatcher.WaitForTickCondition(
        [&] {
            FILE* file = std::fopen(record.c_str(), "r");
            char line[64] = {};
            const bool named =
                file && std::fgets(line, sizeof(line), file) && std::strcmp(line, "bench.zip\n") == 0;
            if (file) std::fclose(file);
            return named;
        },
        3600 * 1000);
    LegResult result;
    // Taken before the dispatcher goes out of scope, so its shutdown is not part of the wall time.
    // If the wait gave up, the elapsed time is still returned, and RunLeg prints it with whatever
    // rows were stored.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!done) std::fprintf(stderr, "import did not finish\n");
    return result;
}

// Insert steps pass SQLITE_DONE; a duplicate key returns a constraint error instead and ends the
// process running the leg.
void Check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // SQLite copies the text immediately, which the temporary update-time string in PlainInsert
    // needs, as it is destroyed before the step.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Prepared inserts only, one connection and one transaction per batch.
void PlainInsert(const std::vector<KLineDbBatch>& batches) {
    // "if not exists" matters because RunPlain calls this once per stock file, and a later call
    // may open a database that an earlier one already filled.
    static const char* kCreate =
        "create table if not exists KLData(stock_id INTEGER, time_key INTEGER, time_desc TEXT, open_price "
        "REAL, "
        "close_price REAL, highest_price REAL, lowest_price REAL, volume INTEGER, turnover REAL,pe REAL, "
        "turnover_rate REAL, update_time TEXT,PRIMARY KEY(stock_id, time_key))";
    static const char* kInsert =
        "INSERT INTO KLData (time_key, time_desc, open_price, close_price, highest_price, lowest_price, "
        "volume, "
        "turnover, pe, turnover_rate, update_time, stock_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (const KLineDbBatch& batch : batches) {
        sqlite3* db = nullptr;
        Check(sqlite3_open(HistPathToNarrow(batch.db_path).c_str(), &db), db);
        Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db);
        // One transaction spans the whole batch; otherwise each row would be committed separately
        // and commits would dominate the time.
        Check(sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* insert = nullptr;
        Check(sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr), db);
        for (const KLineStockData& stock : batch.stocks) {
            for (const KLineRowData& row : stock.rows) {
                std::string timeDesc;
                FormatMarketTime(timeDesc, static_cast<int>(row.time_key), stock.market);
                sqlite3_bind_int(insert, 1, static_cast<int>(row.time_key));
                BindText(insert, 2, timeDesc);
                // Follows the column list of kInsert: prices at 3 to 6, volume 7, turnover 8, pe
                // 9, turnover rate 10, update time 11 and stock id 12.
                int index = 3;
                for (float value : {row.open_price, row.close_price, row.highest_price, row.lowest_price})
                    sqlite3_bind_double(insert, index++, value);
                sqlite3_bind_int64(insert, index++, row.volume);
                sqlite3_bind_double(insert, index++, row.turnover);
                sqlite3_bind_double(insert, index++, row.pe);
                sqlite3_bind_double(insert, index++, row.turnover_rate);
                BindText(insert, index++,
                         std::string(row.update_time, strnlen(row.update_time, sizeof(row.update_time))));
                sqlite3_bind_int64(insert, index, stock.stock_id);
                Check(sqlite3_step(insert), db, SQLITE_DONE);
                // Required before the next row can be bound, since a stepped statement rejects new
                // bindings.
                sqlite3_reset(insert);
            }
        }
        // Must come before sqlite3_close, which fails while a statement is still alive.
        sqlite3_finalize(insert);
        Check(sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }
}

// Unzip and parse each stock file, then insert its batches: one stock file in memory at a time.
LegResult RunPlain(const std::string& filesDir) {
    LegResult result;
    const auto start = Clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(filesDir)) {
        ZipArchiveHandle* zip = OpenZipArchive(Wide(entry.path().string()));
        ZipEntryInfo info;
        // Index -1 asks about the archive as a whole, and info.index then serves as the number of
        // entries for the loop below.
        if (!zip || GetZipEntry(zip, -1, &info) != ZIP_OK) std::exit(1);
        // Declared inside the loop, so the decoded rows of one stock file are released before the
        // next is opened. Moving it out would raise the peak memory this leg reports.
        std::vector<KLineDbBatch> batches;
        for (int i = 0, n = info.index; i < n; ++i) {
            // The extracted entry lies beside the files folder, not in it, so the directory loop
            // never meets it as a stock file.
            const std::string out = filesDir + "/../entry.dat";
            if (ExtractZipEntry(zip, i, Wide(out)) != ZIP_OK ||
                !ParseKLDataFile(out.c_str(), batches, nullptr))
                std::exit(1);
            std::remove(out.c_str());
        }
        CloseZipArchive(zip);
        const auto insertStart = Clock::now();
        PlainInsert(batches);
        // Sums the insert part over all stock files. It is contained in seconds, so the difference
        // between the two is mainly unzipping and parsing.
        result.insertSeconds += std::chrono::duration<double>(Clock::now() - insertStart).count();
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// Runs a leg in a child with its own empty data folder; reports wall time, rows and peak memory.
void RunLeg(const char* name, const std::string& root,
            const std::function<LegResult(const std::string&)>& leg, const std::string& wrapPackage) {
    const std::string world = root + "/" + name;
    std::filesystem::remove_all(world);
    // The trailing slash is needed, because RunImport and CountStoredRows append names directly to
    // this path.
    const std::string dataDir = world + "/data/";
    std::filesystem::create_directories(dataDir + "ImportDataDir");
    std::filesystem::create_directories(world + "/prog/plugin");
    // The plain leg passes an empty path and gets an empty import folder; it reads the stock files
    // directly.
    if (!wrapPackage.empty()) std::filesystem::copy_file(wrapPackage, dataDir + "ImportDataDir/bench.zip");
    FILE* ini = std::fopen((world + "/prog/plugin/vkplugin.ini").c_str(), "wb");
    std::fprintf(
        ini,
        "[pluginhost]\r\nhist_data_dir=%s\r\ndownload_hist_enable=1\r\ndownload_hist_time_start=0\r\n"
        "download_hist_time_end=2359\r\nhist_data_server_url=http://127.0.0.1:1\r\n",
        dataDir.c_str());
    // Closing flushes the settings to disk before the fork, so the child finds a complete file.
    std::fclose(ini);
    int fds[2];
    // Created before the fork so that parent and child share it.
    if (::pipe(fds) != 0) std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        // Set in the child alone, so the parent keeps its own state and the next leg starts
        // without a program folder left over from this one.
        SetHistProgramDirForTest(Wide(world + "/prog/"));
        LegResult result = leg(dataDir);
        // Counting happens after the leg has returned and taken its time, so it does not affect
        // the seconds. It does run in the same process and therefore falls under the peak memory
        // figure.
        result.rows = CountStoredRows(dataDir);
        (void)!::write(fds[1], &result, sizeof(result));
        // The child then leaves through _exit, which skips flushing stdio. Text the parent had
        // buffered before the fork would otherwise be printed a second time.
        CloseHistLog();
        ::_exit(0);
    }
    // The read below blocks until the child has finished its leg and counted its rows.
    LegResult result;
    (void)!::read(fds[0], &result, sizeof(result));
    int status = 0;
    // wait4 fills this with the usage of this one child, so the peak of an earlier leg cannot leak
    // into a later one.
    rusage usage = {};
    ::wait4(child, &status, 0, &usage);
    // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB: 51200 prints as 50.0.
    std::printf("%-7s rows %8ld  wall %7.2f s  %9.0f rows/s  peak RSS %6.1f MiB", name, result.rows,
                result.seconds, result.rows / result.seconds, usage.ru_maxrss / 1024.0);
    if (result.insertSeconds > 0) {
        std::printf("  (insert loop alone %.2f s, %.0f rows/s)", result.insertSeconds,
                    result.rows / result.insertSeconds);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Shape shape;
    if (argc > 1) shape.files = std::atoi(argv[1]);
    if (argc > 2) shape.stocksPerFile = std::atoi(argv[2]);
    if (argc > 3) shape.bars = std::atoi(argv[3]);
    char pattern[] = "/tmp/bench-tarvik-import-XXXXXX";
    const std::string root = mkdtemp(pattern);
    std::string error;
    {
        // The data set lives only in this block and is destroyed before RunLeg forks. A child
        // begins with its parent's memory, so keeping the set alive could inflate both peak
        // figures.
        const histbuild::CDataSet dataSet = MakePackageSet(shape);
        // Both outputs come from the same set, so the legs process the same bars: the plain leg
        // reads the separate stock files, the import leg the wrap package.
        if (!dataSet.Write(root + "/server", "http://127.0.0.1:1", error) ||
            !dataSet.WriteWrapPackage(root + "/bench.zip", "20261215", "http://127.0.0.1:1", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    // This row count is computed from the shape, while each leg prints the rows found in its
    // databases; comparing them shows whether a leg stored everything.
    std::printf("%d stock files x %d stocks x %d bars = %ld K-line rows, wrap package %.1f MiB\n",
                shape.files, shape.stocksPerFile, shape.bars, shape.Rows(),
                std::filesystem::file_size(root + "/bench.zip") / 1048576.0);
    // The data folder argument is ignored here, because the batches carry their own database
    // paths.
    RunLeg(
        "plain", root, [&](const std::string&) { return RunPlain(root + "/server/files"); }, "");
    RunLeg("import", root, RunImport, root + "/bench.zip");
    std::filesystem::remove_all(root);
    return 0;
}
