#pragma once
// A private world for one test of the history-data program: a temporary folder holding the program
// folder (with plugin/vkplugin.ini), the roaming app-data folder ($XDG_DATA_HOME) and HOME.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"

class TarvikTestEnv {
public:
    TarvikTestEnv() {
        char pattern[] = "/tmp/tarvik-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_root = made ? made : "/tmp";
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
        std::filesystem::remove_all(m_root, ignored);
    }
    TarvikTestEnv(const TarvikTestEnv&) = delete;
    TarvikTestEnv& operator=(const TarvikTestEnv&) = delete;

    // A proxy of the machine running the tests would take the requests meant for the loopback fixture server.
    static void ClearProxyEnvironment() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }

    static std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

    const std::string& Root() const { return m_root; }
    std::string IniPath() const { return m_root + "/prog/plugin/vkplugin.ini"; }
    // The default data folder of this world.
    std::string DefaultDataDir() const { return m_root + "/xdg/Vorn/1.0/Common/HistData/"; }

    void WriteIni(const std::string& bytes) const { WriteFile(IniPath(), bytes); }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Lines of histdata.log in the data folder in use (written so far).
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(Narrow(GetHistDataDir()) + "histdata.log"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // Log lines that end with the given text (the message, or the message and a repeat count).
    std::vector<std::string> LogLinesEndingWith(const std::string& tail) const {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                found.push_back(line);
        }
        return found;
    }

    static std::string Narrow(const std::wstring& ascii) {
        std::string narrow;
        for (wchar_t c : ascii) narrow.push_back(static_cast<char>(c));
        return narrow;
    }

private:
    std::string m_root;
};
