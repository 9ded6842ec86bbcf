/*
 * Steps through the rows of a statement owned by a command and reads columns of the current row by
 * 0-based index. Column getters are meaningful only after read() returned true. A null statement
 * pointer marks a closed or moved-from reader, and both read() and the getters reject it.
 */
#include "tarvik/core/Sqlite3xReader.h"

#include <sqlite3.h>

#include <stdexcept>

#include "common/Utf8.h"
#include "tarvik/core/Sqlite3xConnection.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"

namespace sqlite3x {

reader::~reader() {
    close();
}

reader::reader(reader&& other) noexcept : m_conn(other.m_conn), m_stmt(other.m_stmt) {
    // Without this the moved-from reader's destructor would reset the statement that the new
    // reader is stepping.
    other.m_stmt = nullptr;
}

bool reader::read() {
    if (m_stmt == nullptr) {
        throw database_error("reader is closed");
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        // Stop calling read() after false: another sqlite3_step would run the statement again from
        // its start.
        return false;
    }
    throw database_error(m_conn->last_error());
}

void reader::close() {
    if (m_stmt != nullptr) {
        // Only resets; finalizing is left to the command. The step error that a reset can repeat
        // is ignored because read() has already thrown it.
        sqlite3_reset(m_stmt);
        m_stmt = nullptr;
    }
}

void reader::check_column(int index) const {
    if (m_stmt == nullptr) {
        throw database_error("reader is closed");
    }
    // With three columns, 0 to 2 pass. A bad index raises std::out_of_range, which is not a
    // database_error, so handlers for that type do not catch it.
    if (index < 0 || index >= sqlite3_column_count(m_stmt)) {
        throw std::out_of_range("index out of range");
    }
}

int reader::get_int(int index) const {
    check_column(index);
    return sqlite3_column_int(m_stmt, index);
}

std::string reader::get_string(int index) const {
    check_column(index);
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    // Must follow sqlite3_column_text: that call may convert the value, and the byte count has to
    // be that of the converted text. An SQL NULL gives a null pointer and so an empty string.
    const int length = sqlite3_column_bytes(m_stmt, index);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length))
                           : std::string();
}

std::int64_t reader::get_int64(int index) const {
    check_column(index);
    return sqlite3_column_int64(m_stmt, index);
}

std::wstring reader::get_wstring(int index) const {
    std::wstring text = Utf8ToWide(get_string(index).c_str());
    return text;
}

}  // namespace sqlite3x
