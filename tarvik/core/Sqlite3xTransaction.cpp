#include "tarvik/core/Sqlite3xTransaction.h"

#include "tarvik/core/Sqlite3xConnection.h"

namespace sqlite3x {

transaction::transaction(connection& conn) : m_conn(conn) {
    m_conn.execute_nonquery("begin;");
}

transaction::~transaction() {
    if (m_done) {
        return;
    }
    try {
        m_conn.execute_nonquery("rollback;");
    } catch (...) {
        // A failed rollback leaves nothing to do: SQLite has already undone the transaction or never began
        // it.
    }
}

void transaction::commit() {
    m_conn.execute_nonquery("commit;");
    m_done = true;
}

}  // namespace sqlite3x
