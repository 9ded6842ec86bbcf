#pragma once
// What the K-line and the ex-right writer share: the file they are bound to, its one connection, the table
// created on first open, and one transaction per batch whose failure is logged by the step that failed.
#include <functional>
#include <string>

#include "tarvik/core/Sqlite3xConnection.h"

struct HistDbTableSpec {
    void (*logException)(const char* prefix, const char* text);
    const char* tableName;  // only constants: never text from the data
    const char* createSql;
    const char* openFailPrefix;  // logged with "db_open_failed"
    const char* beginPrefix;
    const char* selectPrefix;
    const char* writePrefix;
};

enum class HistDbWriteStep { Begin, Select, Write };

// The row stored under a key, against a new row of the given update_time.
enum class HistDbStoredRow { Missing, Older, Current };

namespace sqlite3x {
class command;
}

class CHistDbWriterBase {
public:
    explicit CHistDbWriterBase(const HistDbTableSpec& spec) : m_spec(spec) {}
    CHistDbWriterBase(const CHistDbWriterBase&) = delete;
    CHistDbWriterBase& operator=(const CHistDbWriterBase&) = delete;

    const std::wstring& BoundPath() const { return m_path; }
    void InnerOpenDB();

    // Runs the bound "select count(*), update_time" statement. Texts compare byte-wise, a prefix being less.
    static HistDbStoredRow LookUpStoredRow(sqlite3x::command& select, const std::string& updateTime);

protected:
    ~CHistDbWriterBase() = default;

    // Binds the writer to the batch's file and opens it; false (logged) when it cannot be used.
    bool OpenForBatch(const std::wstring& batchPath);
    // Runs writeRows inside one transaction; writeRows keeps `step` up to date so a failure is logged with
    // the text of the step that failed. Any failure rolls the whole batch back.
    bool WriteInTransaction(const std::function<void(sqlite3x::connection&, HistDbWriteStep&)>& writeRows);

    void LogException(const char* prefix, const char* message) const;

private:
    void CreateTableIfMissing();
    const char* PrefixOf(HistDbWriteStep step) const;

    const HistDbTableSpec& m_spec;
    std::wstring m_path;
    sqlite3x::connection m_conn;
};
