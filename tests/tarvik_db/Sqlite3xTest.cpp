/*
 * Exercises the sqlite3x wrapper against a real database file: bound values and typed reads, the
 * texts its errors carry, and the scope rule of transactions. The fixture opens a new database
 * with one empty table for each test. ErrorOf turns a thrown database_error into its text so that
 * messages can be compared directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/Sqlite3xCommand.h"
#include "tarvik/core/Sqlite3xConnection.h"
#include "tarvik/core/Sqlite3xDatabaseError.h"
#include "tarvik/core/Sqlite3xReader.h"
#include "tarvik/core/Sqlite3xTransaction.h"

namespace {

// Other exception types pass through, which is why the std::out_of_range check uses EXPECT_THROW
// instead.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const sqlite3x::database_error& e) {
        return e.what();
    }
    return "no error";
}

class Sqlite3xTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.open(env.Root() + "/t.db");
        conn.set_busy_timeout();
        conn.execute_nonquery("create table t(k INTEGER PRIMARY KEY, v TEXT, n INTEGER)");
    }

    // Declared before conn so that it is destroyed after it: the connection closes before the
    // folder is removed.
    HistTestEnv env;
    sqlite3x::connection conn;
};

}  // namespace

TEST_F(Sqlite3xTest, BoundValuesRoundTripAndTextIsReadAsUtf8OrWide) {
    // Bind positions count from 1, while the reader's columns below count from 0.
    sqlite3x::command insert(conn, "insert into t(k, v, n) values(?, ?, ?)");
    insert.bind(1, 1);
    // The quote and the SQL after it must arrive as plain data; pasted into the statement they
    // would change it.
    insert.bind(2, std::string("腾讯'); drop table t; --"));
    // Above 2147483647, so a path through 32 bits would lose the value.
    insert.bind(3, static_cast<std::int64_t>(6000000000LL));
    insert.execute_nonquery();

    sqlite3x::command select(conn, "select k, v, n from t");
    sqlite3x::reader row = select.execute_reader();
    ASSERT_TRUE(row.read());
    EXPECT_EQ(row.get_int(0), 1);
    EXPECT_EQ(row.get_string(1), "腾讯'); drop table t; --");
    EXPECT_EQ(row.get_wstring(1), L"腾讯'); drop table t; --");
    EXPECT_EQ(row.get_int64(2), 6000000000LL);
    // The select has columns 0 to 2, so 3 is one past the end.
    EXPECT_THROW(row.get_int(3), std::out_of_range);
    EXPECT_FALSE(row.read());
    row.close();
    EXPECT_EQ(ErrorOf([&] { row.read(); }), "reader is closed");
}

TEST_F(Sqlite3xTest, FailuresCarryTheirTexts) {
    // The table is still empty here, so there is no row to take an int from.
    EXPECT_EQ(ErrorOf([&] { conn.execute_int("select k from t"); }), "nothing to read");
    // Constructing the command is enough to fail; nothing is executed.
    EXPECT_EQ(ErrorOf([&] { sqlite3x::command bad(conn, "select missing from t"); }),
              "no such column: missing");
    conn.execute_nonquery("insert into t(k) values(1)");
    EXPECT_EQ(ErrorOf([&] { conn.execute_nonquery("insert into t(k) values(1)"); }),
              "UNIQUE constraint failed: t.k");
    sqlite3x::connection closed;
    EXPECT_EQ(ErrorOf([&] { closed.execute_int("select 1"); }), "database is not open");
    // SQLite can create a missing file but not the folders above it.
    EXPECT_EQ(ErrorOf([&] { closed.open(env.Root() + "/no/such/folder/x.db"); }),
              "unable to open database file");
    EXPECT_FALSE(closed.is_open());
}

TEST_F(Sqlite3xTest, TransactionRollsBackUnlessCommitted) {
    {
        // Leaving the block without commit() destroys the transaction, which must undo the insert.
        sqlite3x::transaction dropped(conn);
        conn.execute_nonquery("insert into t(k) values(1)");
    }
    EXPECT_EQ(conn.execute_int("select count(*) from t"), 0);
    {
        sqlite3x::transaction kept(conn);
        conn.execute_nonquery("insert into t(k) values(2)");
        kept.commit();
    }
    EXPECT_EQ(conn.execute_int("select count(*) from t"), 1);
    // A rollback that fails (no transaction open any more) is ignored.
    EXPECT_NO_THROW({
        sqlite3x::transaction ended(conn);
        conn.execute_nonquery("commit;");
    });
}
