/*
 * Owns one SQLite handle and gives one-line execution of SQL on top of command and reader. Work
 * that needs the handle goes through handle(), which throws while no database is open, so open
 * must come first. A handle is stored only after a successful open.
 */
#include "tarvik/core/Sqlite3xConnection.h"

#include <sqlite3.h>

#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"
#include "tarvik/core/Sqlite3xReader.h"

namespace sqlite3x {

connection::~connection() {
    close_quietly();
}

void connection::open(const std::string& utf8Path) {
    close_quietly();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the handle is closed.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "unable to open database";
        sqlite3_close_v2(db);
        throw database_error(message);
    }
    m_db = db;
}

void connection::close() {
    if (m_db == nullptr) {
        return;
    }
    // sqlite3_close refuses while statements are unfinalized. The handle is then kept, so the
    // message can be read and close called again later.
    if (sqlite3_close(m_db) != SQLITE_OK) {
        throw database_error(sqlite3_errmsg(m_db));
    }
    m_db = nullptr;
}

void connection::close_quietly() {
    if (m_db != nullptr) {
        // Unlike sqlite3_close, this form accepts unfinished statements and puts off the real
        // release until the last of them is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void connection::set_busy_timeout() {
    if (sqlite3_busy_timeout(handle(), kBusyTimeoutMs) != SQLITE_OK) {
        throw database_error(last_error());
    }
}

void connection::execute_nonquery(const std::string& sql) {
    command cmd(*this, sql);
    cmd.execute_nonquery();
}

// Gives the first column of the first row and ignores the rest; a query without rows throws, while
// an SQL NULL reads as 0. rows is destroyed before cmd, so the statement is reset before it is
// finalized.
int connection::execute_int(const std::string& sql) {
    command cmd(*this, sql);
    reader rows = cmd.execute_reader();
    if (!rows.read()) {
        throw database_error("nothing to read");
    }
    return rows.get_int(0);
}

sqlite3* connection::handle() const {
    if (m_db == nullptr) {
        throw database_error("database is not open");
    }
    return m_db;
}

// Does not throw when closed, unlike handle(), so it can be used while an error is being built.
std::string connection::last_error() const {
    return m_db != nullptr ? sqlite3_errmsg(m_db) : "database is not open";
}

}  // namespace sqlite3x
