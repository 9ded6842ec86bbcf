/*
 * Collects log lines in memory, merges repeats and appends them to a file. The free functions
 * reach the one logger through g_logger; before InitHistLog and after CloseHistLog their lines are
 * dropped silently. Each call holds its own shared_ptr copy, so the logger outlives a write still
 * running while another thread detaches it. m_lock guards the file and the pending lines.
 */
#include "tarvik/core/HistDataLogger.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "common/Utf8.h"
#include "platform/TickCount.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

const size_t kLineBufferBytes = 1024;
const size_t kMessageBufferChars = 512;
// The 21st pending line triggers a flush that writes the oldest 11 and keeps 10.
const size_t kFlushAboveLines = 20;
const size_t kKeepLines = 10;
const DWORD kFlushIntervalMs = 10000;

std::atomic<std::shared_ptr<CHistDataLogger>> g_logger;

const char* LevelWord(int level) {
    switch (level) {
        case HIST_LOG_ERROR:
            return "error";
        case HIST_LOG_WARNING:
            return "warning";
        case HIST_LOG_INFO:
            return "info";
        default:
            // Write drops a line whose level has no word.
            return nullptr;
    }
}

// Keeps what follows the last separator of either kind: "core/a.cpp" gives "a.cpp", and a name
// without one stays whole.
const char* ModuleName(const char* module) {
    const char* name = module;
    for (const char* p = module; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

std::string FormatLine(const char* levelWord, const char* module, int line, const wchar_t* message) {
    std::string text = WideToUtf8(message);
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char prefix[kLineBufferBytes];
    std::snprintf(prefix, sizeof(prefix), "%02d-%02d %02d:%02d:%02d %s: %s,%d: ", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, levelWord, module, line);
    // The time to the second is part of the compared text, so Write merges only repeats from the
    // same second, module and line.
    std::string formatted = prefix + text;
    CutUtf8Text(formatted, kLineBufferBytes - 1);
    return formatted;
}

}  // namespace

CHistDataLogger::CHistDataLogger(const std::wstring& dataDir) : m_lastFlushTick(platform::GetTickCount()) {
    m_file = std::fopen(HistPathToNarrow(dataDir + L"histdata.log").c_str(), "a");
    if (m_file) std::fputs("\n===================NEW LOG INSTANCE===================\n", m_file);
}

CHistDataLogger::~CHistDataLogger() {
    Close();
}

void CHistDataLogger::Write(int level, const char* module, int line, const wchar_t* message) {
    if (!module || !message) return;
    const char* levelWord = LevelWord(level);
    if (!levelWord) return;
    // Formatted before the lock is taken, so other threads do not wait for it.
    std::string text = FormatLine(levelWord, ModuleName(module), line, message);

    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file) return;
    bool merged = false;
    for (PendingLine& pending : m_pending) {
        if (pending.text == text) {
            ++pending.repeat;
            merged = true;
            break;
        }
    }
    if (!merged) m_pending.push_back(PendingLine{1, std::move(text)});
    if (m_pending.size() > kFlushAboveLines) FlushLocked(false);
    // The interval is checked only on a write, so in a quiet program lines stay pending until the
    // next write, Flush or Close. Every flush restarts it, including the partial one above.
    if (platform::GetTickCount() - m_lastFlushTick > kFlushIntervalMs) FlushLocked(true);
}

bool CHistDataLogger::HasFile() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_file != nullptr;
}

void CHistDataLogger::Flush(bool all) {
    std::lock_guard<std::mutex> guard(m_lock);
    FlushLocked(all);
}

// The caller must hold m_lock. std::mutex is not recursive, so Close calls this and not Flush.
void CHistDataLogger::FlushLocked(bool all) {
    if (!m_file) return;
    m_lastFlushTick = platform::GetTickCount();
    // The comparison guards the unsigned subtraction: with 10 or fewer lines a partial flush
    // writes none.
    size_t count =
        all ? m_pending.size() : (m_pending.size() > kKeepLines ? m_pending.size() - kKeepLines : 0);
    for (size_t i = 0; i < count; ++i) {
        const PendingLine& pending = m_pending[i];
        std::fputs(pending.text.c_str(), m_file);
        if (pending.repeat >= 2)
            std::fprintf(m_file, "[x%d]\n", pending.repeat);
        else
            std::fputc('\n', m_file);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
    std::fflush(m_file);
}

void CHistDataLogger::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Makes a second call harmless, as when the destructor runs after CloseHistLog.
    if (!m_file) return;
    FlushLocked(true);
    std::fclose(m_file);
    m_file = nullptr;
}

void InitHistLog() {
    static std::mutex initLock;
    // Makes the check and the store one step; otherwise two threads could each open the log file.
    std::lock_guard<std::mutex> guard(initLock);
    if (!g_logger.load()) g_logger.store(std::make_shared<CHistDataLogger>(GetHistDataDir()));
}

void WriteHistLog(int level, const char* module, int line, const wchar_t* message) {
    if (std::shared_ptr<CHistDataLogger> logger = g_logger.load())
        logger->Write(level, module, line, message);
}

void WriteHistLogFormat(int level, const char* module, int line, const wchar_t* format, ...) {
    wchar_t message[kMessageBufferChars] = {};
    va_list args;
    va_start(args, format);
    // vswprintf returns a negative value when the text does not fit; the zeroed buffer and the
    // terminator set below keep the message terminated in that case too.
    std::vswprintf(message, kMessageBufferChars, format, args);
    va_end(args);
    message[kMessageBufferChars - 1] = L'\0';
    WriteHistLog(level, module, line, message);
}

void FlushHistLog() {
    if (std::shared_ptr<CHistDataLogger> logger = g_logger.load()) logger->Flush(true);
}

void CloseHistLog() {
    // Detaching first makes new writes find no logger; a write already under way either gets in
    // before the close or finds m_file null.
    if (std::shared_ptr<CHistDataLogger> logger = g_logger.exchange(nullptr)) logger->Close();
}
