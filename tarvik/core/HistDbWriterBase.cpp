/*
 * Carries a batch from its path to a committed transaction for the derived writers. OpenForBatch
 * comes first, binding the file and opening the connection; WriteInTransaction then runs the row
 * callback on that connection. Both report failure as false, with log texts taken from the table
 * spec, which is held by reference and must outlive the writer.
 */
#include "tarvik/core/HistDbWriterBase.h"

#include <exception>

#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"
#include "tarvik/core/Sqlite3xReader.h"
#include "tarvik/core/Sqlite3xTransaction.h"

void CHistDbWriterBase::LogException(const char* prefix, const char* message) const {
    m_spec.logException(prefix, message);
}

void CHistDbWriterBase::InnerOpenDB() {
    if (m_conn.is_open()) {
        return;
    }
    // The folder may have gone since the path was built, and SQLite creates a missing file but not
    // its folders.
    EnsureDirectoryExists(m_path);
    try {
        m_conn.open(HistPathToNarrow(m_path));
        m_conn.set_busy_timeout();
    } catch (const sqlite3x::database_error& e) {
        LogException("InnerOpenDB() conn open exception:", e.what());
        m_conn.close_quietly();
        return;
    }
    CreateTableIfMissing();
}

// A failure is only logged; the connection stays open and the batch then fails on its first
// statement.
void CHistDbWriterBase::CreateTableIfMissing() {
    try {
        const std::string count =
            std::string("select count(*)  from sqlite_master where tbl_name = '") + m_spec.tableName + "'";
        if (m_conn.execute_int(count) == 0) {
            m_conn.execute_nonquery(m_spec.createSql);
        }
    } catch (const sqlite3x::database_error& e) {
        LogException("InnerOpenDB() create table excpetion:", e.what());
    }
}

// Batches for the same file reuse the open connection; another path closes it first, as
// InnerOpenDB returns early on an open one. An empty path gives false without a log line.
bool CHistDbWriterBase::OpenForBatch(const std::wstring& batchPath) {
    if (batchPath != m_path) {
        m_conn.close_quietly();
        m_path = batchPath;
    }
    if (m_path.empty()) {
        return false;
    }
    InnerOpenDB();
    if (!m_conn.is_open()) {
        LogException(m_spec.openFailPrefix, "db_open_failed");
        return false;
    }
    return true;
}

const char* CHistDbWriterBase::PrefixOf(HistDbWriteStep step) const {
    switch (step) {
        case HistDbWriteStep::Begin:
            return m_spec.beginPrefix;
        case HistDbWriteStep::Select:
            return m_spec.selectPrefix;
        case HistDbWriteStep::Write:
            break;
    }
    return m_spec.writePrefix;
}

bool CHistDbWriterBase::WriteInTransaction(
    const std::function<void(sqlite3x::connection&, HistDbWriteStep&)>& writeRows) {
    HistDbWriteStep step = HistDbWriteStep::Begin;
    try {
        sqlite3x::transaction batch(m_conn);
        writeRows(m_conn, step);
        // writeRows may leave step at Begin or Select, yet a failing commit must be logged as a
        // write.
        step = HistDbWriteStep::Write;
        batch.commit();
        return true;
    } catch (const std::exception& e) {
        // The transaction has been rolled back by the time we get here: nothing of the batch stays.
        LogException(PrefixOf(step), e.what());
        return false;
    }
}

HistDbStoredRow CHistDbWriterBase::LookUpStoredRow(sqlite3x::command& select, const std::string& updateTime) {
    sqlite3x::reader found = select.execute_reader();
    // count(*) yields a row even when nothing matches, so the count decides whether the key
    // exists.
    if (!found.read() || found.get_int(0) <= 0) {
        return HistDbStoredRow::Missing;
    }
    // Stored "2024-01-02" against new "2024-01-10" is Older, while equal texts are Current. Byte
    // order follows time only while both texts use the same fixed-width format.
    return found.get_string(1) < updateTime ? HistDbStoredRow::Older : HistDbStoredRow::Current;
}
