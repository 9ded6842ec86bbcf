#pragma once
// Looks into the SQLite files a test's code wrote: a connection of its own for queries and statements
// (failures throw), and read-only one-shot probes that report a missing file or table as no rows or -1.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sqliteprobe {

// The columns of the statement's current row as texts ("NULL" for null), joined by "|".
inline std::string RowText(sqlite3_stmt* stmt) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        if (i > 0) row += '|';
        row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
    return row;
}

}  // namespace sqliteprobe

class SqliteProbe {
public:
    explicit SqliteProbe(const std::string& path, bool create = false) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~SqliteProbe() { sqlite3_close(m_db); }
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    sqlite3* Handle() const { return m_db; }

    // Each row as its columns' texts ("NULL" for null), joined by "|".
    std::vector<std::string> Rows(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        std::vector<std::string> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) rows.push_back(sqliteprobe::RowText(stmt));
        sqlite3_finalize(stmt);
        return rows;
    }

    void Exec(const std::string& sql) const {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

private:
    sqlite3* m_db = nullptr;
};

// Calls onRow for each row of sql on the file opened read-only; false when the file or the query fails.
inline bool ForEachSqliteRow(const std::string& path, const std::string& sql,
                             const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3* db = nullptr;
    bool ran = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) onRow(stmt);
            ran = true;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return ran;
}

// Rows of sql on the file as RowText gives them; empty when the file or the query fails.
inline std::vector<std::string> SqliteRows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    ForEachSqliteRow(path, sql, [&rows](sqlite3_stmt* stmt) { rows.push_back(sqliteprobe::RowText(stmt)); });
    return rows;
}

// The number of rows of a table; -1 when the file or the table cannot be read.
inline std::int64_t CountTableRows(const std::string& path, const std::string& table) {
    std::int64_t count = -1;
    ForEachSqliteRow(path, "SELECT count(*) FROM " + table,
                     [&count](sqlite3_stmt* stmt) { count = sqlite3_column_int64(stmt, 0); });
    return count;
}
