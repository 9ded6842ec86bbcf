#pragma once
// One SQLite handle. Paths are UTF-8; the handle runs in serialized threading mode.
#include <string>

struct sqlite3;

namespace sqlite3x {

class connection {
public:
    static constexpr int kBusyTimeoutMs = 10000;

    connection() = default;
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    // Opens (and creates when missing) the database file.
    void open(const std::string& utf8Path);
    void close();
    void close_quietly();
    bool is_open() const { return m_db != nullptr; }
    void set_busy_timeout();

    void execute_nonquery(const std::string& sql);
    int execute_int(const std::string& sql);

    sqlite3* handle() const;
    std::string last_error() const;

private:
    sqlite3* m_db = nullptr;
};

}  // namespace sqlite3x
