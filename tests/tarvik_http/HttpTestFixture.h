#pragma once
// A temporary data folder (through XDG_DATA_HOME), the program's log in it, and a fixture server over
// a temporary folder in the server's layout.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/FileBytes.h"
#include "tools/histdata-server/HistDataServer.h"

class HttpTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <served root>/files/<name> and returns its URL.
    std::string Publish(const std::string& name, const std::string& bytes);
    std::string UrlOf(const std::string& path) const { return m_server->GetBaseUrl() + path; }
    std::string CachePath(const std::string& name) const;
    std::string LogText();

    std::string m_temp;
    std::string m_served;
    std::unique_ptr<histserver::CHistDataServer> m_server;
};

bool FileExists(const std::string& path);
std::wstring Wide(const std::string& text);
// 70 001 bytes of a fixed pattern; its MD5 is kPatternMd5.
std::string PatternBytes();
inline constexpr const char* kPatternMd5 = "37c7afb19ee45dbe8efb5b44d9765934";
