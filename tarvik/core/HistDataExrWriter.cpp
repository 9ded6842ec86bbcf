/*
 * Stores a batch of ex-right rows in a SQLite table, adding new keys and replacing rows that are
 * out of date. One column table drives both the SQL text and the binding, so names and
 * placeholders keep the same order. WriteExrData opens the batch's file, prepares the statements
 * inside a transaction and passes each row to WriteRow, which looks up the key and then inserts,
 * updates or leaves the row alone.
 */
#include "tarvik/core/HistDataExrWriter.h"

#include <cmath>
#include <cstring>

#include "tarvik/core/HistDbExceptionLog.h"
#include "tarvik/core/HistDbStatements.h"
#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xReader.h"

namespace {

// The primary key allows one row per stock and date, which the lookup and the update rely on. A
// column added here also needs an entry in kValueColumns, or it stays null in inserted rows.
constexpr HistDbTableSpec kExRightTable = {
    LogExrWriterException,
    "ERTData",
    "create table ERTData(stock_id INTEGER, ex_date INTEGER, ert_flag INTEGER, split_base INTEGER, "
    "split_ert INTEGER, join_base INTEGER, join_ert INTEGER, bonus_stk_base INTEGER, bonus_stk_ert INTEGER,"
    "allot_base INTEGER, allot_ert INTEGER, allot_price REAL, into_shr_base INTEGER,into_ert INTEGER, "
    "stk_add_base INTEGER, stk_add_ert INTEGER, stk_add_price REAL,dividend_base INTEGER, dividend_amount "
    "REAL, "
    "dividend_special_base INTEGER, dividend_special_amount REAL,fwd_factor_a REAL, fwd_factor_b REAL, "
    "bwd_factor_a REAL, bwd_factor_b REAL, sc_txt TEXT, tc_txt TEXT, update_time TEXT, "
    "PRIMARY KEY(stock_id, ex_date))",
    "WriteExrData() excpetion:",
    "WriteKLData() begin transaction excpetion:",
    "WriteExrData() select cnt excpetion:",
    "WriteExrData() insert/update excpetion:",
};

using Binder = void (*)(sqlite3x::command&, int, const ExRightRowData&);

// Unsigned counts and dates are stored as signed 32-bit values.
template <std::uint32_t ExRightRowData::*Field>
void BindCount(sqlite3x::command& cmd, int index, const ExRightRowData& row) {
    // The bits are kept but large values turn negative: 4294967295 is stored as -1, so a reader
    // has to cast back to unsigned.
    cmd.bind(index, static_cast<int>(row.*Field));
}

template <double ExRightRowData::*Field, int Scale>
void BindRounded(sqlite3x::command& cmd, int index, const ExRightRowData& row) {
    // With Scale 1000, 1.23456 becomes 1234.56, rounds to 1235 and is stored as 1.235. The
    // division is in floating point because std::round returns a double.
    cmd.bind(index, std::round(row.*Field * Scale) / Scale);
}

template <std::size_t Size, char (ExRightRowData::*Field)[Size]>
void BindText(sqlite3x::command& cmd, int index, const ExRightRowData& row) {
    const char* text = row.*Field;
    // The length is capped at the array size, so a field filled to its last byte without a
    // terminator is not read past its end.
    cmd.bind(index, std::string(text, strnlen(text, Size)));
}

// Pairs a column name with the function that binds its field, so the two can't drift apart.
struct ExrColumn {
    const char* name;
    Binder bind;
};

constexpr int kPrice = 1000;    // prices and amounts: 3 decimal places
constexpr int kFactor = 10000;  // adjustment factors: 4 decimal places

// Every column but the key, in the order of the table.
constexpr ExrColumn kValueColumns[] = {
    {"ert_flag", BindCount<&ExRightRowData::ert_flag>},
    {"split_base", BindCount<&ExRightRowData::split_base>},
    {"split_ert", BindCount<&ExRightRowData::split_ert>},
    {"join_base", BindCount<&ExRightRowData::join_base>},
    {"join_ert", BindCount<&ExRightRowData::join_ert>},
    {"bonus_stk_base", BindCount<&ExRightRowData::bonus_stk_base>},
    {"bonus_stk_ert", BindCount<&ExRightRowData::bonus_stk_ert>},
    {"allot_base", BindCount<&ExRightRowData::allot_base>},
    {"allot_ert", BindCount<&ExRightRowData::allot_ert>},
    {"allot_price", BindRounded<&ExRightRowData::allot_price, kPrice>},
    {"into_shr_base", BindCount<&ExRightRowData::into_shr_base>},
    {"into_ert", BindCount<&ExRightRowData::into_ert>},
    {"stk_add_base", BindCount<&ExRightRowData::stk_add_base>},
    {"stk_add_ert", BindCount<&ExRightRowData::stk_add_ert>},
    {"stk_add_price", BindRounded<&ExRightRowData::stk_add_price, kPrice>},
    {"dividend_base", BindCount<&ExRightRowData::dividend_base>},
    {"dividend_amount", BindRounded<&ExRightRowData::dividend_amount, kPrice>},
    {"dividend_special_base", BindCount<&ExRightRowData::dividend_special_base>},
    {"dividend_special_amount", BindRounded<&ExRightRowData::dividend_special_amount, kPrice>},
    {"fwd_factor_a", BindRounded<&ExRightRowData::fwd_factor_a, kFactor>},
    {"fwd_factor_b", BindRounded<&ExRightRowData::fwd_factor_b, kFactor>},
    {"bwd_factor_a", BindRounded<&ExRightRowData::bwd_factor_a, kFactor>},
    {"bwd_factor_b", BindRounded<&ExRightRowData::bwd_factor_b, kFactor>},
    {"sc_txt", BindText<sizeof(ExRightRowData::sc_txt), &ExRightRowData::sc_txt>},
    {"tc_txt", BindText<sizeof(ExRightRowData::tc_txt), &ExRightRowData::tc_txt>},
    {"update_time", BindText<sizeof(ExRightRowData::update_time), &ExRightRowData::update_time>},
};
// Now 26, which puts stock_id at parameter 27 and ex_date at 28 in both statements.
constexpr int kValueCount = static_cast<int>(sizeof(kValueColumns) / sizeof(kValueColumns[0]));

// An aggregate without GROUP BY returns one row even when nothing matches: the count is then 0 and
// update_time is null.
constexpr const char* kSelectSql = "SELECT count(*), update_time FROM ERTData WHERE stock_id=? AND ex_date=?";

// "UPDATE ERTData SET <col>=?, ... WHERE stock_id=? AND ex_date=?"
std::string BuildUpdateSql() {
    std::string sql = "UPDATE ERTData SET ";
    for (int i = 0; i < kValueCount; ++i) {
        // The comma goes before each name but the first, so none is left in front of WHERE.
        sql += std::string(i > 0 ? ", " : "") + kValueColumns[i].name + "=?";
    }
    return sql + " WHERE stock_id=? AND ex_date=?";
}

// "INSERT INTO ERTData (<cols>, stock_id, ex_date) VALUES(?, ...)"
std::string BuildInsertSql() {
    std::string names;
    std::string marks;
    for (const ExrColumn& column : kValueColumns) {
        // The trailing comma is wanted here, since the two key columns follow the loop.
        names += std::string(column.name) + ", ";
        marks += "?, ";
    }
    return "INSERT INTO ERTData (" + names + "stock_id, ex_date) VALUES(" + marks + "?, ?)";
}

// Binds the value columns, then stock_id and ex_date, and runs the statement.
void RunWithRow(sqlite3x::command& cmd, const ExRightRowData& row) {
    for (int i = 0; i < kValueCount; ++i) {
        // SQLite numbers parameters from 1, hence i + 1.
        kValueColumns[i].bind(cmd, i + 1, row);
    }
    // The key comes last because it ends the UPDATE's WHERE clause; the INSERT lists it last too,
    // so one binding order serves both.
    cmd.bind(kValueCount + 1, static_cast<std::int64_t>(row.stock_id));
    cmd.bind(kValueCount + 2, static_cast<int>(row.ex_date));
    cmd.execute_nonquery();
}

// Inserts a new row; a stored row is replaced only by a row of a later update_time.
void WriteRow(HistDbStatements& sql, HistDbWriteStep& step, const ExRightRowData& row) {
    const std::string updateTime(row.update_time, strnlen(row.update_time, sizeof(row.update_time)));
    // The date gets the same cast as in RunWithRow, so the lookup searches for the value that was
    // stored.
    const HistDbStoredRow stored = sql.LookUp(step, row.stock_id, static_cast<int>(row.ex_date), updateTime);
    if (stored == HistDbStoredRow::Missing) {
        RunWithRow(*sql.insert, row);
    } else if (stored == HistDbStoredRow::Older) {
        // Any other result writes nothing, so repeating a batch with the same update times leaves
        // the stored rows as they are.
        RunWithRow(*sql.update, row);
    }
}

}  // namespace

CHistDataExrWriter::CHistDataExrWriter() : CHistDbWriterBase(kExRightTable) {}

bool CHistDataExrWriter::WriteExrData(const ExRightDbBatch& batch) {
    if (!OpenForBatch(batch.db_path)) {
        return false;
    }
    return WriteInTransaction([&batch](sqlite3x::connection& conn, HistDbWriteStep& step) {
        // Built once per batch, outside the loops, so the SQL text is not assembled again for each
        // row.
        HistDbStatements sql(conn, step, kSelectSql, BuildUpdateSql(), BuildInsertSql());
        for (const ExRightStockData& stock : batch.stocks) {
            for (const ExRightRowData& row : stock.rows) {
                WriteRow(sql, step, row);
            }
        }
    });
}

void LogExrWriterException(const char* prefix, const char* text) {
    // __LINE__ is the same for every call, so the prefix is what tells which step failed.
    LogHistDbException("HistDataExrWriter", __LINE__, prefix, text);
}
