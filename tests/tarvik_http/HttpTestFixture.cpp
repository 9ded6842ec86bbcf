/*
 * Builds a private temporary tree for a test and runs the HTTP server over its served folder.
 * SetUp points the environment at the tree before it opens the log, so the log lands inside it;
 * TearDown stops the server and closes the log before it deletes the tree. Publish puts a file
 * where the server finds it, and LogText flushes the log before reading it back.
 */
#include "tarvik_http/HttpTestFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Utf8.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistSettings.h"

void HttpTestFixture::SetUp() {
    char pattern[] = "/tmp/tarvik_http_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_temp = pattern;
    m_served = m_temp + "/served";
    std::filesystem::create_directories(m_served + "/files");
    std::filesystem::create_directories(m_temp + "/program");
    setenv("HOME", m_temp.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_temp + "/xdg").c_str(), 1);
    TarvikTestEnv::ClearProxyEnvironment();
    SetHistProgramDirForTest(Wide(m_temp + "/program/"));
    ResetHistDataDirForTest();
    InitHistLog();
    m_server = std::make_unique<histserver::CHistDataServer>(m_served);
    ASSERT_TRUE(m_server->Start());
}

void HttpTestFixture::TearDown() {
    m_server.reset();
    CloseHistLog();
    SetHistProgramDirForTest(L"");
    // With an error code the removal reports failure without throwing, so a leftover file cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_temp, ignored);
}

std::string HttpTestFixture::Publish(const std::string& name, const std::string& bytes) {
    WriteFileBytes(m_served + "/files/" + name, bytes);
    return UrlOf("/files/" + name);
}

std::string HttpTestFixture::CachePath(const std::string& name) const {
    return m_temp + "/xdg/Vorn/1.0/Common/HistData/DownloadCache/" + name;
}

std::string HttpTestFixture::LogText() {
    FlushHistLog();
    return ReadFileBytes(m_temp + "/xdg/Vorn/1.0/Common/HistData/histdata.log");
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::wstring Wide(const std::string& text) {
    std::wstring wide = Utf8ToWide(text.c_str());
    return wide;
}

std::string PatternBytes() {
    std::string bytes(70001, '\0');
    // The i / 256 term shifts the sequence in each block: byte 256 is 1793 % 251 = 36, where i * 7
    // alone would give 35. kPatternMd5 depends on this formula and on the length.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 251);
    return bytes;
}
