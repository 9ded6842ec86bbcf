/*
 * Redirects the history code into a throwaway folder and gives tests the means to look at what it
 * left there. The constructor makes the folders and settings, points the program at them and then
 * opens the log; the destructor undoes this in reverse, closing the log before the folder is
 * deleted. The redirection goes through process-wide state (an environment variable and the
 * program folder), so two live environments would disturb each other. CountLogged reads the text
 * from LogText, and SqliteProbe opens a database on a connection of its own.
 */
#pragma once
// A private data folder for one test: XDG_DATA_HOME and the program folder (with its settings file) point
// into a fresh temporary folder, and the log is opened there.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Utf8.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"

class HistTestEnv {
public:
    explicit HistTestEnv(const std::string& settings = "") {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vorn-hist-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/xdg");
        std::filesystem::create_directories(m_root + "/prog/plugin");
        setenv("XDG_DATA_HOME", (m_root + "/xdg").c_str(), 1);
        WriteSettings(settings);
        // The settings file is already written here, and the data folder is reset before the log
        // opens, so the log lands in the new folder and not in that of an earlier test.
        SetHistProgramDirForTest(Wide(m_root + "/prog/"));
        ResetHistDataDirForTest();
        InitHistLog();
    }

    ~HistTestEnv() {
        CloseHistLog();
        SetHistProgramDirForTest(L"");
        ResetHistDataDirForTest();
        std::error_code ignored;
        // Full access to the root is restored first, since entries cannot be removed from a folder
        // without write permission. The error_code overloads report failure without throwing; an
        // exception leaving a destructor would end the process.
        std::filesystem::permissions(m_root, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }

    // A copy would delete the same folder a second time, under the feet of the other object.
    HistTestEnv(const HistTestEnv&) = delete;
    HistTestEnv& operator=(const HistTestEnv&) = delete;

    // Section "pluginhost" entries, one "key=value" per line (CR LF added).
    void WriteSettings(const std::string& entries) const {
        std::ofstream ini(m_root + "/prog/plugin/vkplugin.ini", std::ios::binary | std::ios::trunc);
        ini << "[pluginhost]\r\n";
        size_t start = 0;
        // "a=1\nb=2" gives two lines: end is 3, then start is 4 and the missing newline makes end
        // the size, 7. A final newline adds no blank line, and empty entries leave just the
        // section header.
        while (start < entries.size()) {
            size_t end = entries.find('\n', start);
            if (end == std::string::npos) {
                end = entries.size();
            }
            ini << entries.substr(start, end - start) << "\r\n";
            start = end + 1;
        }
    }

    const std::string& Root() const { return m_root; }
    std::string DataDir() const { return Narrow(GetHistDataDir()); }

    std::string LogText() const {
        // Without the flush, lines still held by the logger would be missing from the file. A log
        // file that cannot be opened reads as empty text.
        FlushHistLog();
        std::ifstream log(DataDir() + "histdata.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    static std::wstring Wide(const std::string& text) {
        std::wstring out = Utf8ToWide(text.c_str());
        return out;
    }

    static std::string Narrow(const std::wstring& text) {
        std::string out = WideToUtf8(text.c_str());
        return out;
    }

private:
    std::string m_root;
};

// How often a line containing needle was logged: merged repeats end with "[xN]".
inline int CountLogged(const std::string& log, const std::string& needle) {
    int count = 0;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string line = log.substr(start, end - start);
        if (line.find(needle) != std::string::npos) {
            // A line ending in "[x3]" counts as 3: stoi starts after "[x" and stops at the
            // bracket. A line without such an ending counts as 1.
            const size_t repeat = line.rfind("[x");
            count +=
                (repeat != std::string::npos && line.back() == ']') ? std::stoi(line.substr(repeat + 2)) : 1;
        }
        start = end + 1;
    }
    return count;
}

// A plain SQLite connection for checking what the program wrote; rows come back as texts.
class SqliteProbe {
public:
    explicit SqliteProbe(const std::string& path, bool create = false) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails, and the destructor does not
            // run after a throwing constructor, so it is closed here. Without create, a missing
            // file ends up here instead of becoming an empty database.
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~SqliteProbe() { sqlite3_close(m_db); }
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    // The probe keeps ownership; callers must not close the handle.
    sqlite3* Handle() const { return m_db; }

    // Each row as its columns' texts ("NULL" for null), joined by "|".
    std::vector<std::string> Rows(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        std::vector<std::string> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                // The text is copied at once because SQLite may free it on the next step. A row of
                // 1 and null becomes "1|NULL".
                row += (i > 0 ? "|" : "") +
                       std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        // An unfinalized statement would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(stmt);
        return rows;
    }

    void Exec(const std::string& sql) const {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied before SQLite's buffer is freed.
            const std::string message = error != nullptr ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

private:
    sqlite3* m_db = nullptr;
};
