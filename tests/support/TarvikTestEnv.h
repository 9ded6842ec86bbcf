#pragma once
// A private home for one test of the history-data program: a fresh temporary folder holding the program
// folder (with plugin/ for vkplugin.ini), the roaming app-data folder ($XDG_DATA_HOME) and HOME, which the
// program's paths point into for the life of the object. HistTestEnv adds a settings file and opens the log.
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Utf8.h"
#include "support/FileBytes.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"

class TarvikTestEnv {
public:
    TarvikTestEnv() {
        char pattern[] = "/tmp/tarvik-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/prog/plugin");
        std::filesystem::create_directories(m_root + "/xdg");
        setenv("XDG_DATA_HOME", (m_root + "/xdg").c_str(), 1);
        setenv("HOME", m_root.c_str(), 1);
        ClearProxyEnvironment();
        SetHistProgramDirForTest(Widen(m_root + "/prog/"));
        ResetHistDataDirForTest();
    }
    ~TarvikTestEnv() {
        CloseHistLog();
        ResetHistDataDirForTest();
        SetHistProgramDirForTest(L"");
        std::error_code ignored;
        // Tests may have taken the write permission away from the folder.
        std::filesystem::permissions(m_root, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TarvikTestEnv(const TarvikTestEnv&) = delete;
    TarvikTestEnv& operator=(const TarvikTestEnv&) = delete;

    // A proxy of the machine running the tests would take the requests meant for the loopback fixture server.
    static void ClearProxyEnvironment() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }

    static std::wstring Widen(const std::string& text) { return Utf8ToWide(text.c_str()); }
    static std::string Narrow(const std::wstring& text) { return WideToUtf8(text.c_str()); }

    const std::string& Root() const { return m_root; }
    std::string IniPath() const { return m_root + "/prog/plugin/vkplugin.ini"; }
    // The default data folder of this home.
    std::string DefaultDataDir() const { return m_root + "/xdg/Vorn/1.0/Common/HistData/"; }
    // The data folder in use.
    std::string DataDir() const { return Narrow(GetHistDataDir()); }

    void WriteIni(const std::string& bytes) const { WriteFileBytes(IniPath(), bytes); }

    // Section "pluginhost" entries, one "key=value" per line (CR LF added).
    void WriteSettings(const std::string& entries) const {
        std::string ini = "[pluginhost]\r\n";
        std::istringstream lines(entries);
        for (std::string line; std::getline(lines, line);) ini += line + "\r\n";
        WriteIni(ini);
    }

    // histdata.log of the data folder in use, as written so far.
    std::string LogText() const {
        FlushHistLog();
        return ReadFileBytes(DataDir() + "histdata.log");
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadFileBytes(DataDir() + "histdata.log"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // Log lines that end with the given text (the message, or the message and a repeat count).
    std::vector<std::string> LogLinesEndingWith(const std::string& tail) const {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.size() >= tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    std::string m_root;
};

// The home with its settings file written and the log opened.
class HistTestEnv : public TarvikTestEnv {
public:
    explicit HistTestEnv(const std::string& settings = "") {
        WriteSettings(settings);
        InitHistLog();
    }
};

// How often a line containing needle was logged: merged repeats end with "[xN]".
inline int CountLogged(const std::string& log, const std::string& needle) {
    int count = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(needle) == std::string::npos) continue;
        const size_t repeat = line.rfind("[x");
        count += (repeat != std::string::npos && line.back() == ']') ? std::stoi(line.substr(repeat + 2)) : 1;
    }
    return count;
}
