#pragma once
// One prepared statement of a connection; parameters are bound by 1-based index.
#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace sqlite3x {

class connection;
class reader;

class command {
public:
    command(connection& conn, const std::string& sql);
    ~command();
    command(const command&) = delete;
    command& operator=(const command&) = delete;

    void bind(int index, int value);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, const std::string& utf8Text);

    reader execute_reader();
    // Steps the statement to its end and resets it, keeping the bindings for the next run.
    void execute_nonquery();

private:
    void check_bind(int rc);

    connection& m_conn;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace sqlite3x
