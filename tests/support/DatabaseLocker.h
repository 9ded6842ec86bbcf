/*
 * Forks a child that opens the database and starts an exclusive transaction, with one pipe
 * carrying its one-byte result back and another telling it to finish. Once both pipes exist, the
 * constructor waits for that byte, so IsHeld has its answer as soon as the object is built.
 */
#pragma once
// Another process holds an exclusive lock on one SQLite file until told to let go (or destroyed).
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class DatabaseLocker {
public:
    explicit DatabaseLocker(const std::string& path) {
        if (::pipe(m_locked) != 0 || ::pipe(m_release) != 0) return;
        m_child = ::fork();
        if (m_child == 0) RunChild(path);
        ::close(m_locked[1]);
        ::close(m_release[0]);
        char ready = 0;
        m_held = ::read(m_locked[0], &ready, 1) == 1 && ready == 'L';
    }
    ~DatabaseLocker() { Release(); }
    bool IsHeld() const { return m_held; }
    void Release() {
        // Makes a second call, such as the destructor's after an explicit Release, do nothing.
        if (m_child <= 0) return;
        ::close(m_release[1]);
        ::close(m_locked[0]);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
    }

private:
    [[noreturn]] void RunChild(const std::string& path) {
        sqlite3* db = nullptr;
        char reply = 'F';
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
            reply = 'L';
        (void)!::write(m_locked[1], &reply, 1);
        ::close(m_release[1]);
        char ignored;
        // No byte is ever sent: the read returns 0 once the parent's write end closes. The child
        // closed its own copy above, or it would wait forever.
        while (::read(m_release[0], &ignored, 1) > 0) {
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }

    int m_locked[2] = {-1, -1};
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_held = false;
};
