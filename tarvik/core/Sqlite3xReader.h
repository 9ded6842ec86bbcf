#pragma once
// The rows of one run of a prepared statement. Closing (or destroying) it resets the statement.
#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace sqlite3x {

class connection;

class reader {
public:
    reader(connection& conn, sqlite3_stmt* stmt) : m_conn(&conn), m_stmt(stmt) {}
    ~reader();
    reader(reader&& other) noexcept;
    reader& operator=(reader&&) = delete;
    reader(const reader&) = delete;
    reader& operator=(const reader&) = delete;

    bool read();
    void close();

    int get_int(int index) const;
    std::int64_t get_int64(int index) const;
    std::string get_string(int index) const;
    std::wstring get_wstring(int index) const;

private:
    void check_column(int index) const;

    connection* m_conn;
    sqlite3_stmt* m_stmt;
};

}  // namespace sqlite3x
