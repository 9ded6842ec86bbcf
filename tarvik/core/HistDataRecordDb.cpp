/*
 * Keeps size, update time and checksum of files in one SQLite table, for derived classes that
 * supply the file and table names. GetFileInfo and SetFileInfo both go through InnerOpenDB, which
 * opens the shared connection if needed and adds a missing table. Database exceptions end here as
 * a log line and a false result. The spec is held by reference, so it must outlive the object, and
 * the class takes no lock of its own.
 */
#include "tarvik/core/HistDataRecordDb.h"

#include <filesystem>

#include "common/Utf8.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistDbExceptionLog.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"
#include "tarvik/core/Sqlite3xReader.h"

namespace {

std::string ToUtf8(const std::wstring& text) {
    std::string out = WideToUtf8(text.c_str());
    return out;
}

}  // namespace

void CHistDataRecordDb::LogException(int line, const char* prefix, const char* message) const {
    LogHistDbException(m_spec.module, line, prefix, message);
}

// The table name is pasted into the text because SQLite binds values, not identifiers; file names
// and other data go through bind().
std::string CHistDataRecordDb::Sql(const char* head, const char* tail) const {
    return std::string(head) + m_spec.tableName + tail;
}

// Returns nothing: callers check is_open() afterwards. A failed open leaves the connection closed,
// so the next call tries again.
void CHistDataRecordDb::InnerOpenDB(bool create) {
    if (m_conn.is_open()) {
        return;
    }
    const std::string path = HistPathToNarrow(GetHistDataDir() + m_spec.fileName);
    std::error_code ignored;
    // Opening would create the file, so a lookup checks first. With the error_code overload a
    // failing check does not throw and counts as a missing file.
    if (!create && !std::filesystem::exists(path, ignored)) {
        return;
    }
    try {
        m_conn.open(path);
        m_conn.set_busy_timeout();
    } catch (const sqlite3x::database_error& e) {
        LogException(__LINE__, "InnerOpenDB() conn open exception:", e.what());
        m_conn.close_quietly();
        return;
    }
    CreateTableIfMissing();
}

// Also runs for a lookup in an existing file. A failure is only logged and the connection stays
// open, so the statement that follows fails and logs its own error.
void CHistDataRecordDb::CreateTableIfMissing() {
    try {
        if (m_conn.execute_int(Sql("select count(*)  from sqlite_master where tbl_name = '", "'")) == 0) {
            m_conn.execute_nonquery(Sql("create table ",
                                        "(file_name TEXT PRIMARY KEY NOT NULL, file_size INTEGER, "
                                        "update_time TEXT, file_checksum TEXT)"));
        }
    } catch (const sqlite3x::database_error& e) {
        LogException(__LINE__, "InnerOpenDB() create table excpetion:", e.what());
    }
}

// False covers a null name, no database, no row and a failed query alike. out is written only once
// a row has been found.
bool CHistDataRecordDb::GetFileInfo(const wchar_t* name, HistDataFileInfo& out) {
    if (name == nullptr) {
        return false;
    }
    InnerOpenDB(false);
    if (!m_conn.is_open()) {
        return false;
    }
    try {
        sqlite3x::command select(m_conn, Sql("select file_name, file_size, update_time, file_checksum from ",
                                             " where file_name = ?"));
        select.bind(1, ToUtf8(name));
        sqlite3x::reader row = select.execute_reader();
        if (!row.read()) {
            return false;
        }
        out.file_name = row.get_wstring(0);
        out.file_size = row.get_int64(1);
        out.update_time = row.get_wstring(2);
        out.file_checksum = row.get_wstring(3);
        return true;
    } catch (const std::exception& e) {
        LogException(__LINE__, "GetDownloadKLFileInfo() excpetion:", e.what());
        return false;
    }
}

// Gives 0 or 1, as file_name is the primary key. Exceptions pass to SetFileInfo, which logs them.
int CHistDataRecordDb::CountRows(const std::string& utf8Name) {
    sqlite3x::command count(m_conn, Sql("select count(*) from ", " where file_name = ?"));
    count.bind(1, utf8Name);
    sqlite3x::reader row = count.execute_reader();
    return row.read() ? row.get_int(0) : 0;
}

void CHistDataRecordDb::StoreRow(const HistDataFileInfo& info, const std::string& utf8Name, bool exists) {
    // Both statements take their parameters in the same order with file_name last, so one set of
    // bind calls serves update and insert. Reordering the columns of one means reordering the
    // other.
    const char* sql = exists ? " set file_size = ?, update_time = ?, file_checksum = ? where file_name = ?"
                             : "(file_size, update_time, file_checksum, file_name) values(?, ?, ?, ?)";
    sqlite3x::command store(m_conn, Sql(exists ? "update " : "insert into ", sql));
    store.bind(1, info.file_size);
    store.bind(2, ToUtf8(info.update_time));
    store.bind(3, ToUtf8(info.file_checksum));
    store.bind(4, utf8Name);
    store.execute_nonquery();
}

bool CHistDataRecordDb::SetFileInfo(const HistDataFileInfo& info) {
    if (info.file_name.empty()) {
        return false;
    }
    InnerOpenDB(true);
    if (!m_conn.is_open()) {
        LogException(__LINE__, "SetDownloadKLFileInfo() excpetion:", "db_open_failed.");
        return false;
    }
    const std::string utf8Name = ToUtf8(info.file_name);
    int count = 0;
    try {
        count = CountRows(utf8Name);
    } catch (const std::exception& e) {
        LogException(__LINE__, "SetDownloadKLFileInfo() select cout excpetion:", e.what());
        return false;
    }
    // Separate from the count above so that the log tells which of the two steps failed.
    try {
        StoreRow(info, utf8Name, count > 0);
    } catch (const std::exception& e) {
        LogException(__LINE__, "SetDownloadKLFileInfo() update excpetion:", e.what());
        return false;
    }
    return true;
}
