// Rows per second written into the K-line databases, four ways over the same rows and files:
//   files   : data file -> parser (decode, merge into batches) -> CHistDataKLWriter
//   writer  : the decoded batches -> CHistDataKLWriter
//   same    : plain C-interface loop of the writer's statements (select, then insert or update), one
//             transaction per batch
//   inserts : plain C-interface loop of prepared inserts alone, one transaction per batch
// Every run starts from empty database files; the legs take turns and the median of each is reported.
//
// Usage: bench_tarvik_db [stocks] [bars per stock and type] [repetitions]
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/TimeText.h"
#include "common/Utf8.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"
#include "tarvik/core/HistTextUtil.h"
#include "tools/histdata-builder/DataFileWriter.h"
#include "tools/histdata-builder/DataSet.h"

namespace {

// There is no "if not exists" here, so creating the table in a file that already has it fails and
// Check ends the program. PlainLoop therefore needs a distinct db_path for each batch and freshly
// emptied folders for each run.
constexpr const char* kCreateSql =
    "create table KLData(stock_id INTEGER, time_key INTEGER, time_desc TEXT, open_price REAL, close_price "
    "REAL, "
    "highest_price REAL, lowest_price REAL, volume INTEGER, turnover REAL,pe REAL, turnover_rate REAL, "
    "update_time TEXT,PRIMARY KEY(stock_id, time_key))";
// The aggregate makes this return exactly one row even when no bar matches: count 0 and a NULL
// update_time. The primary key limits a match to one bar, so update_time is that bar's own.
constexpr const char* kSelectSql = "SELECT count(*), update_time FROM KLData WHERE stock_id=? AND time_key=?";
// Parameters 1 to 8 are the values in the order BindValues binds them, 9 is update_time, and 10
// and 11 are the key.
constexpr const char* kUpdateSql =
    "UPDATE KLData SET open_price=?, close_price=?, highest_price=?, lowest_price=?, volume=?, turnover=?, "
    "pe=?, turnover_rate=?, update_time=? WHERE stock_id=? AND time_key=?";
// The same eight values sit at parameters 3 to 10 here, after time_key and time_desc; update_time
// is 11 and stock_id 12. Reordering columns means changing BindValues and its callers too.
constexpr const char* kInsertSql =
    "INSERT INTO KLData (time_key, time_desc, open_price, close_price, highest_price, lowest_price, volume, "
    "turnover, pe, turnover_rate, update_time, stock_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Day bars of market 1 (two files) and 5-minute bars of market 2 (one file per stock bucket).
std::string BuildDataFile(int stocks, int bars) {
    std::vector<APKline::KlineGroup> groups;
    const struct {
        uint32_t klineType;
        uint64_t market;
        uint32_t step;
    } kinds[] = {{2, 1, 86400}, {6, 2, 300}};
    // Both kinds reuse the same stock ids and codes, so kline type and market are what tell their
    // bars apart. The result is 2 * stocks * bars rows, 80000 with the defaults.
    for (const auto& kind : kinds) {
        for (int s = 0; s < stocks; ++s) {
            APKline::KlineGroup group;
            group.set_kline_type(kind.klineType);
            group.set_update_time("20261215080000");
            std::string code = "S";
            code += std::to_string(s);
            for (int i = 0; i < bars; ++i) {
                APKline::KlineItem* item = group.add_kline_record();
                item->set_stock_id(1000 + static_cast<uint64_t>(s) * 7);
                item->set_market_code(kind.market);
                item->set_stock_code(code);
                // Keys rise by one step per bar and stay distinct within a stock. With 1000 day
                // bars the last key is 1600000000 + 999 * 86400 = 1686313600, which still fits the
                // signed 32-bit int used for binding.
                item->set_time_key(1600000000u + static_cast<uint32_t>(i) * kind.step);
                // The price cycles through 1000 levels: i = 1 and s = 2 give 39, so 10390000000.
                // The base is far above the 50000000 subtracted for the lowest price, so the
                // unsigned value cannot wrap.
                const uint64_t price =
                    10000000000ull + static_cast<uint64_t>((i * 37 + s) % 1000) * 10000000ull;
                item->set_open_price(price);
                item->set_close_price(price + 20000000ull);
                item->set_highest_price(price + 50000000ull);
                item->set_lowest_price(price - 50000000ull);
                item->set_volume(100000 + static_cast<uint64_t>(i));
                item->set_turnover(item->volume() * 12345ull);
                item->set_pe(15000);
                item->set_turnover_rate(1234);
            }
            groups.push_back(std::move(group));
        }
    }
    return histbuild::BuildKLineDataFile(groups);
}

// The total serves twice: as the row count FilesLoop must reproduce and as the numerator of the
// reported rates.
size_t CountRows(const std::vector<KLineDbBatch>& batches) {
    size_t rows = 0;
    for (const KLineDbBatch& batch : batches) {
        for (const KLineStockData& stock : batch.stocks) {
            rows += stock.rows.size();
        }
    }
    return rows;
}

// Empties the database folders; the folders stay, as the parser made them.
void RemoveDatabases(const std::string& dataDir) {
    for (const char* folder : {"hist_hk", "hist_us", "hist_cn"}) {
        std::error_code ignored;
        // The folder name is appended directly, so dataDir must end in a separator. With the error
        // code passed in, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& file : std::filesystem::directory_iterator(dataDir + folder, ignored)) {
            // Only the entries go: SQLite creates a missing database file but not a missing
            // folder, and the legs that start from decoded batches do not run the parser first.
            std::filesystem::remove(file.path(), ignored);
        }
    }
}

// Any other result code ends the whole program, because a leg that skipped rows would report a
// meaningless rate. Writes pass SQLITE_DONE as the expected code and the select passes SQLITE_ROW.
void Check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
    return stmt;
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Insert passes a temporary string that
    // is gone before the statement is stepped, so a static binding would leave a dangling pointer.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Binds eight values from the given index and returns the next free one: 3 gives 11 for the
// insert, 1 gives 9 for the update. Close comes before highest and lowest, as in both statements.
int BindValues(sqlite3_stmt* stmt, int index, const KLineRowData& row) {
    for (float value : {row.open_price, row.close_price, row.highest_price, row.lowest_price}) {
        sqlite3_bind_double(stmt, index++, value);
    }
    sqlite3_bind_int64(stmt, index++, row.volume);
    sqlite3_bind_double(stmt, index++, row.turnover);
    sqlite3_bind_double(stmt, index++, row.pe);
    sqlite3_bind_double(stmt, index++, row.turnover_rate);
    return index;
}

void RunStep(sqlite3* db, sqlite3_stmt* stmt) {
    Check(sqlite3_step(stmt), db, SQLITE_DONE);
    // A stepped statement refuses new bindings until it is reset. The old bindings survive the
    // reset, which does no harm because the callers bind all parameters again for each row.
    sqlite3_reset(stmt);
}

// A row whose stock_id and time_key are already stored breaks the primary key and ends the program
// through RunStep. The inserts leg has no select to prevent that, so it relies on the batches
// holding no duplicate keys.
void Insert(sqlite3* db, sqlite3_stmt* insert, const KLineStockData& stock, const KLineRowData& row) {
    std::string timeDesc;
    FormatMarketTime(timeDesc, static_cast<int>(row.time_key), stock.market);
    sqlite3_bind_int(insert, 1, static_cast<int>(row.time_key));
    BindText(insert, 2, timeDesc);
    const int index = BindValues(insert, 3, row);
    // strnlen stops at the terminator or at the end of the array, so a time that fills the whole
    // field is read without running past it.
    BindText(insert, index, std::string(row.update_time, strnlen(row.update_time, sizeof(row.update_time))));
    sqlite3_bind_int64(insert, index + 1, stock.stock_id);
    RunStep(db, insert);
}

// Inserts a missing bar, updates one whose stored time is older, and leaves an equal or newer one
// alone. With distinct keys and empty files, as in this benchmark, the select finds nothing and
// the row is inserted.
void SelectThenWrite(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* update, sqlite3_stmt* insert,
                     const KLineStockData& stock, const KLineRowData& row) {
    const std::string updateTime(row.update_time, strnlen(row.update_time, sizeof(row.update_time)));
    sqlite3_bind_int64(select, 1, stock.stock_id);
    sqlite3_bind_int(select, 2, static_cast<int>(row.time_key));
    Check(sqlite3_step(select), db, SQLITE_ROW);
    const bool exists = sqlite3_column_int(select, 0) > 0;
    const unsigned char* stored = sqlite3_column_text(select, 1);
    // Times are compared as text, which matches time order as long as they are digits of equal
    // width: "20261215080000" sorts before "20261216080000". A NULL stored time counts as empty
    // and so as older than any non-empty one.
    const bool older =
        exists && std::string(stored != nullptr ? reinterpret_cast<const char*>(stored) : "") < updateTime;
    // The text pointer from the select is valid only until this reset, so the comparison above has
    // to come first.
    sqlite3_reset(select);
    if (!exists) {
        Insert(db, insert, stock, row);
    } else if (older) {
        // The values take 1 to 8, so index is 9 for the update time, then 10 for the stock and 11
        // for the time key.
        int index = BindValues(update, 1, row);
        BindText(update, index++, updateTime);
        sqlite3_bind_int64(update, index++, stock.stock_id);
        sqlite3_bind_int(update, index, static_cast<int>(row.time_key));
        RunStep(db, update);
    }
}

// One connection per batch file, one transaction per batch, statements prepared once per batch.
void PlainLoop(const std::vector<KLineDbBatch>& batches, bool selectFirst) {
    for (const KLineDbBatch& batch : batches) {
        sqlite3* db = nullptr;
        Check(sqlite3_open_v2(HistPathToNarrow(batch.db_path).c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr),
              db);
        sqlite3_busy_timeout(db, 10000);
        Check(sqlite3_exec(db, kCreateSql, nullptr, nullptr, nullptr), db);
        // Without an open transaction each insert would commit on its own, and the leg would
        // mostly measure commits rather than row writes.
        Check(sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr), db);
        // Preparing resolves table names, so it has to follow the create statement. All three
        // statements are prepared in both modes, which keeps the setup cost equal and leaves the
        // per-row work as the difference.
        sqlite3_stmt* select = Prepare(db, kSelectSql);
        sqlite3_stmt* update = Prepare(db, kUpdateSql);
        sqlite3_stmt* insert = Prepare(db, kInsertSql);
        for (const KLineStockData& stock : batch.stocks) {
            for (const KLineRowData& row : stock.rows) {
                if (selectFirst) {
                    SelectThenWrite(db, select, update, insert, stock, row);
                } else {
                    Insert(db, insert, stock, row);
                }
            }
        }
        // Statements are finalized before the close, because sqlite3_close refuses to close a
        // connection that still has live ones.
        sqlite3_finalize(select);
        sqlite3_finalize(update);
        sqlite3_finalize(insert);
        Check(sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }
}

void WriterLoop(const std::vector<KLineDbBatch>& batches) {
    for (const KLineDbBatch& batch : batches) {
        CHistDataKLWriter writer;  // one writer per batch, as each write task has its own
        // The writer is destroyed at the end of each pass, so whatever its construction and
        // destruction cost is part of the measured time.
        if (!writer.WriteKLData(batch)) {
            std::fprintf(stderr, "writer failed\n");
            std::exit(1);
        }
    }
}

void FilesLoop(const std::string& dataFile, size_t expectedRows) {
    std::vector<KLineDbBatch> batches;
    // The count is checked against the parse done in main, so a run that decodes fewer rows stops
    // here instead of appearing fast.
    if (!ParseKLDataFile(dataFile.c_str(), batches, nullptr) || CountRows(batches) != expectedRows) {
        std::fprintf(stderr, "parse failed\n");
        std::exit(1);
    }
    WriterLoop(batches);
}

// Seconds of one run; the databases are removed before it (not timed).
double TimedRun(const std::string& dataDir, const std::function<void()>& run) {
    RemoveDatabases(dataDir);
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: four runs yield the third smallest. At least one value is required.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 40;
    const int bars = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;

    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/bench-tarvik-db-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    const std::string root = folder;
    // The environment and the program folder are set before GetHistDataDir is first called, so
    // that path lookups depending on them see the temporary tree.
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    std::wstring programDir = Utf8ToWide((root + "/prog/").c_str());
    SetHistProgramDirForTest(programDir);
    const std::string dataDir = HistPathToNarrow(GetHistDataDir());
    const std::string dataFile = root + "/kline.dat";
    histbuild::WriteBinaryFile(dataFile, BuildDataFile(stocks, bars));

    std::vector<KLineDbBatch> decoded;
    // This untimed parse supplies the batches for the three legs that skip decoding, as well as
    // the expected row count. It also makes the database folders exist before the first run.
    if (!ParseKLDataFile(dataFile.c_str(), decoded, nullptr)) {
        std::fprintf(stderr, "parse failed\n");
        return 1;
    }
    const size_t rows = CountRows(decoded);
    std::printf("%zu rows in %zu database files, %d repetitions of each leg in turn (median)\n", rows,
                decoded.size(), repetitions);

    // The order matters: the ratios printed at the end pick their rates by position, 0 to 3. The
    // lambdas hold references to locals of main, which outlive them.
    const struct {
        const char* name;
        std::function<void()> run;
    } legs[] = {
        {"files   (parse, merge, write)", [&] { FilesLoop(dataFile, rows); }},
        {"writer  (decoded batches)", [&] { WriterLoop(decoded); }},
        {"same    (plain loop, same statements)", [&] { PlainLoop(decoded, true); }},
        {"inserts (plain loop, inserts alone)", [&] { PlainLoop(decoded, false); }},
    };
    // The legs take turns, so that a slower or faster phase of the machine falls on all of them.
    std::vector<std::vector<double>> seconds(std::size(legs));
    for (int i = 0; i < repetitions; ++i) {
        for (size_t leg = 0; leg < std::size(legs); ++leg) {
            seconds[leg].push_back(TimedRun(dataDir, legs[leg].run));
        }
    }
    std::vector<double> rates;
    for (size_t leg = 0; leg < std::size(legs); ++leg) {
        // For example, 80000 rows with a median of 0.5 s give 160000 rows/s.
        rates.push_back(static_cast<double>(rows) / Median(seconds[leg]));
        std::printf("%-40s %12.0f rows/s\n", legs[leg].name, rates.back());
    }
    // Both rates share the same row count, so this is the inverse ratio of the medians: 0.45 s for
    // same against 0.50 s for files gives 0.90. The target is only printed and does not change the
    // exit code.
    std::printf("files / same   = %.2f (target >= 0.80)\n", rates[0] / rates[2]);
    std::printf("writer / same  = %.2f\n", rates[1] / rates[2]);
    // The gap below 1 is the price of the select that precedes each insert.
    std::printf("same / inserts = %.2f\n", rates[2] / rates[3]);
    std::filesystem::remove_all(root);
    return 0;
}
