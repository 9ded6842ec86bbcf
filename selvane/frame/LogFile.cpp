/*
 * Writes time-stamped lines to a dated log file and keeps a registry that hands out the shared API
 * log. Streamed text gathers in a CLine until Flush passes it to WriteLine, which formats it and
 * appends it under the file's lock. A log that could not be opened remains usable as an object,
 * but its lines are dropped.
 */
#include "selvane/frame/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "common/Utf8.h"
#include "platform/FileWrite.h"
#include "platform/Folders.h"
#include "platform/LocalTime.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kApiLogRelativePath = "/vorn/1.0/logs/Vorn_API.txt";

// "name.ext" → "name_YYYYMMDD.ext"; without an extension the date goes at the end.
std::string DatedFileName(const std::string& path, const platform::LocalTime& now) {
    std::size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = path.rfind('.');
    // Only a dot in the last path part marks an extension. In "/a.b/log" the dot lies before
    // nameStart, so the result is "/a.b/log_YYYYMMDD".
    if (dot == std::string::npos || dot < nameStart || dot == 0) dot = path.size();
    char date[32] = {};
    std::snprintf(date, sizeof(date), "_%d%.02d%.02d", now.wYear, now.wMonth, now.wDay);
    return path.substr(0, dot) + date + path.substr(dot);
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // A bare name or a file directly under the root gives an empty folder, and the constructor
    // then creates none.
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string LinePrefix(const platform::LocalTime& now) {
    char prefix[64] = {};
    // %02u sets a minimum width only: 7 milliseconds print as "07" and 123 as "123", so the prefix
    // length varies.
    std::snprintf(prefix, sizeof(prefix), "[%02u\\%02u %02u:%02u:%02u:%02u] ", unsigned{now.wMonth},
                  unsigned{now.wDay}, unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond},
                  unsigned{now.wMilliseconds});
    return prefix;
}

// Prefix, then as much of the text as fits, then CR LF: never more than kMaxLineBytes in all.
std::string FormatLine(const char* text) {
    std::string line = LinePrefix(platform::GetLocalTime());
    // Measured from the actual prefix: with three-digit milliseconds it takes 21 bytes and CR LF
    // 2, leaving kMaxLineBytes - 23 for text.
    std::size_t room = CLogFile::kMaxLineBytes - kLineEnd.size() - line.size();
    line.append(text, strnlen(text, room));
    line += kLineEnd;
    return line;
}

std::string ApiLogPath() {
    std::string folder = platform::GetRoamingAppDataFolder();
    return folder.empty() ? std::string() : folder + kApiLogRelativePath;
}

struct LogRegistry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<CLogFile>> logs;
};

// Built before and destroyed after every other static object of the library, so that the plug-in
// object, deleted when the library unloads, can still log.
__attribute__((init_priority(101))) LogRegistry g_logRegistry;

LogRegistry& Registry() {
    return g_logRegistry;
}

}  // namespace

CLogFile::CLine& CLogFile::CLine::operator<<(const char* text) {
    if (text != nullptr) m_text += text;
    return *this;
}

CLogFile::CLine& CLogFile::CLine::operator<<(const std::string& text) {
    m_text += text;
    return *this;
}

CLogFile::CLine& CLogFile::CLine::operator<<(const wchar_t* text) {
    std::string narrow = WideToUtf8(text);
    m_text += narrow;
    return *this;
}

CLogFile::CLine& CLogFile::CLine::operator<<(const std::wstring& text) {
    return *this << text.c_str();
}

void CLogFile::CLine::Flush() {
    // Nothing gathered means no line, so a second Flush in a row writes nothing.
    if (m_text.empty()) return;
    m_log.WriteLine(m_text.c_str());
    m_text.clear();
}

// Failure is silent and leaves the log closed; IsOpen tells. The date in the name is fixed here,
// once per object.
CLogFile::CLogFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    std::string fileName = DatedFileName(path, platform::GetLocalTime());
    std::string folder = FolderOf(fileName);
    if (!folder.empty() && !platform::CreateFolderPath(folder)) return;
    Open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND);
}

CLogFile::~CLogFile() {
    Close();
}

bool CLogFile::Open(const char* name, int openFlags) {
    if (name == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // An open log must be closed before another file can be opened, or its descriptor would be
    // lost.
    if (m_fd >= 0) return false;
    int fd = open(name, openFlags | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    m_fd = fd;
    m_fileName = name;
    return true;
}

void CLogFile::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fd >= 0) close(m_fd);
    // The -1 makes a repeated Close harmless and later writes do nothing.
    m_fd = -1;
    m_fileName.clear();
}

bool CLogFile::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fd >= 0;
}

std::string CLogFile::FileName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fileName;
}

void CLogFile::WriteLine(const char* text) {
    // Formatted before the lock is taken to keep the locked part short, so lines from two threads
    // can land slightly out of time order.
    std::string line = FormatLine(text != nullptr ? text : "");
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fd >= 0) platform::WriteAll(m_fd, line.data(), line.size());
}

CLogFile* GetApiLogFile() {
    LogRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    std::string path = ApiLogPath();
    std::shared_ptr<CLogFile>& log = registry.logs[path];
    // A log whose file failed to open is kept as well, so later calls for that path do not retry.
    // Entries are not erased, which keeps the returned raw pointer valid as long as the registry
    // lives.
    if (!log) log = std::make_shared<CLogFile>(path.empty() ? nullptr : path.c_str());
    return log.get();
}

void WriteApiLog(const std::string& text) {
    GetApiLogFile()->WriteLine(text.c_str());
}
