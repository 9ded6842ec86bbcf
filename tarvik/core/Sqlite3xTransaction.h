#pragma once
// "begin;" when made, "commit;" on commit(), "rollback;" (errors ignored) when destroyed uncommitted.
namespace sqlite3x {

class connection;

class transaction {
public:
    explicit transaction(connection& conn);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    void commit();

private:
    connection& m_conn;
    bool m_done = false;
};

}  // namespace sqlite3x
