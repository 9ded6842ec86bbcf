/*
 * Wraps one prepared SQLite statement: the constructor compiles it, bind fills its parameters, and
 * execute_reader or execute_nonquery runs it. Readers borrow the statement, so a command must
 * outlive its readers, and its connection must stay open while it is in use. Failures surface as
 * database_error.
 */
#include "tarvik/core/Sqlite3xCommand.h"

#include <sqlite3.h>

#include "tarvik/core/Sqlite3xConnection.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"
#include "tarvik/core/Sqlite3xReader.h"

namespace sqlite3x {

command::command(connection& conn, const std::string& sql) : m_conn(conn) {
    sqlite3* db = conn.handle();
    // Only the first statement of sql is compiled; the null last argument discards the position of
    // any text after it.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        throw database_error(sqlite3_errmsg(db));
    }
    // SQLite reports success with a null statement for text that holds only blanks or comments.
    if (m_stmt == nullptr) {
        throw database_error("not an sql statement");
    }
}

command::~command() {
    sqlite3_finalize(m_stmt);
}

void command::check_bind(int rc) {
    if (rc != SQLITE_OK) {
        throw database_error(m_conn.last_error());
    }
}

void command::bind(int index, int value) {
    check_bind(sqlite3_bind_int(m_stmt, index, value));
}

void command::bind(int index, std::int64_t value) {
    check_bind(sqlite3_bind_int64(m_stmt, index, value));
}

void command::bind(int index, double value) {
    check_bind(sqlite3_bind_double(m_stmt, index, value));
}

void command::bind(int index, const std::string& utf8Text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before the
    // statement runs.
    check_bind(sqlite3_bind_text(m_stmt, index, utf8Text.data(), static_cast<int>(utf8Text.size()),
                                 SQLITE_TRANSIENT));
}

reader command::execute_reader() {
    // Rewinds the statement but keeps its bindings. A reader still open on this command would be
    // rewound as well, so use one at a time.
    sqlite3_reset(m_stmt);
    return reader(m_conn, m_stmt);
}

void command::execute_nonquery() {
    reader steps = execute_reader();
    // Rows are discarded. The reader's destructor resets the statement, also when a step throws,
    // so that parameters can be bound again.
    while (steps.read()) {
    }
}

}  // namespace sqlite3x
