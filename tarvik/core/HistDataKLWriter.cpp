/*
 * Merges a batch of K-line rows into the KLData table. WriteKLData opens the database file of the
 * batch and passes WriteInTransaction a callback that prepares the statements once and sends each
 * row through WriteRow. WriteRow looks up the stored row and then inserts, updates or leaves it.
 * The bind functions work by position, so a change to the SQL texts must be matched in them.
 */
#include "tarvik/core/HistDataKLWriter.h"

#include <cstring>

#include "common/TimeText.h"
#include "tarvik/core/HistDbExceptionLog.h"
#include "tarvik/core/HistDbStatements.h"
#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xReader.h"

namespace {

// The primary key allows one row per stock and time. An INSERT for an existing key would fail, so
// WriteRow has to look the row up first.
constexpr HistDbTableSpec kKLineTable = {
    LogKLWriterException,
    "KLData",
    "create table KLData(stock_id INTEGER, time_key INTEGER, time_desc TEXT, open_price REAL, "
    "close_price REAL, highest_price REAL, lowest_price REAL, volume INTEGER, turnover REAL,pe REAL, "
    "turnover_rate REAL, update_time TEXT,PRIMARY KEY(stock_id, time_key))",
    "WriteKLData() excpetion:",
    "WriteKLData() begin transaction excpetion:",
    "WriteKLData() select cnt excpetion:",
    "WriteKLData() insert/update excpetion:",
};

// count(*) makes the query return one row even when nothing matches: the count is then 0 and
// update_time is null.
constexpr const char* kSelectSql = "SELECT count(*), update_time FROM KLData WHERE stock_id=? AND time_key=?";
// Both statements list the eight value columns in the same order, which lets BindValues serve them
// both; the keys come last here, but in the INSERT time_key is first and stock_id last.
constexpr const char* kUpdateSql =
    "UPDATE KLData SET open_price=?, close_price=?, highest_price=?, lowest_price=?, volume=?, turnover=?, "
    "pe=?, turnover_rate=?, update_time=? WHERE stock_id=? AND time_key=?";
constexpr const char* kInsertSql =
    "INSERT INTO KLData (time_key, time_desc, open_price, close_price, highest_price, lowest_price, volume, "
    "turnover, pe, turnover_rate, update_time, stock_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

std::string RowUpdateTime(const KLineRowData& row) {
    // update_time is a fixed-size array; strnlen stops at its end even when no terminator is
    // there.
    return std::string(row.update_time, strnlen(row.update_time, sizeof(row.update_time)));
}

// The stored time is signed 32-bit, as outside readers of these files expect.
int StoredTimeKey(const KLineRowData& row) {
    // Lookup, insert and update all take the key from here, so they address the same row.
    return static_cast<int>(row.time_key);
}

// Binds the eight value columns in the order open, close, highest, lowest, volume, turnover, pe,
// turnover_rate.
int BindValues(sqlite3x::command& cmd, int index, const KLineRowData& row) {
    // Returns the next free position: 11 when started at 3 for the insert, 9 when started at 1 for
    // the update.
    cmd.bind(index++, static_cast<double>(row.open_price));
    cmd.bind(index++, static_cast<double>(row.close_price));
    cmd.bind(index++, static_cast<double>(row.highest_price));
    cmd.bind(index++, static_cast<double>(row.lowest_price));
    cmd.bind(index++, static_cast<std::int64_t>(row.volume));
    cmd.bind(index++, row.turnover);
    cmd.bind(index++, static_cast<double>(row.pe));
    cmd.bind(index++, static_cast<double>(row.turnover_rate));
    return index;
}

void InsertRow(sqlite3x::command& insert, const KLineStockData& stock, const KLineRowData& row,
               const std::string& updateTime) {
    std::string timeDesc;
    FormatMarketTime(timeDesc, StoredTimeKey(row), stock.market);
    insert.bind(1, StoredTimeKey(row));
    insert.bind(2, timeDesc);
    const int index = BindValues(insert, 3, row);
    insert.bind(index, updateTime);
    insert.bind(index + 1, static_cast<std::int64_t>(stock.stock_id));
    insert.execute_nonquery();
}

// Replaces the prices, volume, turnover, pe, turnover_rate and update_time; time_desc stays as inserted.
void UpdateRow(sqlite3x::command& update, const KLineStockData& stock, const KLineRowData& row,
               const std::string& updateTime) {
    // index is 9 here, so update_time, stock_id and time_key take positions 9, 10 and 11.
    const int index = BindValues(update, 1, row);
    update.bind(index, updateTime);
    update.bind(index + 1, static_cast<std::int64_t>(stock.stock_id));
    update.bind(index + 2, StoredTimeKey(row));
    update.execute_nonquery();
}

// Inserts a new row; a stored row is replaced only by a row of a later update_time.
void WriteRow(HistDbStatements& sql, HistDbWriteStep& step, const KLineStockData& stock,
              const KLineRowData& row) {
    const std::string updateTime = RowUpdateTime(row);
    // Any result other than Missing or Older leaves the stored row untouched.
    const HistDbStoredRow stored = sql.LookUp(step, stock.stock_id, StoredTimeKey(row), updateTime);
    if (stored == HistDbStoredRow::Missing) {
        InsertRow(*sql.insert, stock, row, updateTime);
    } else if (stored == HistDbStoredRow::Older) {
        UpdateRow(*sql.update, stock, row, updateTime);
    }
}

}  // namespace

CHistDataKLWriter::CHistDataKLWriter() : CHistDbWriterBase(kKLineTable) {}

bool CHistDataKLWriter::WriteKLData(const KLineDbBatch& batch) {
    // A database that cannot be opened ends the call before any row is handled.
    if (!OpenForBatch(batch.db_path)) {
        return false;
    }
    return WriteInTransaction([&batch](sqlite3x::connection& conn, HistDbWriteStep& step) {
        HistDbStatements sql(conn, step, kSelectSql, kUpdateSql, kInsertSql);
        for (const KLineStockData& stock : batch.stocks) {
            for (const KLineRowData& row : stock.rows) {
                WriteRow(sql, step, stock, row);
            }
        }
    });
}

void LogKLWriterException(const char* prefix, const char* text) {
    // __LINE__ is the same for every exception logged here; the prefix from kKLineTable tells
    // which step failed.
    LogHistDbException("HistDataKLWriter", __LINE__, prefix, text);
}
