#pragma once
// The program's log file histdata.log in the data folder: identical lines are merged while pending
// and written with a "[xN]" count; the buffer goes to disk when it holds more than 20 lines (the newest
// 10 stay for merging) or when 10 s have passed since the last write.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

enum HistLogLevel {
    HIST_LOG_ERROR = 1,
    HIST_LOG_WARNING = 2,
    HIST_LOG_INFO = 3,
};

class CHistDataLogger {
public:
    struct PendingLine {
        int repeat = 1;
        std::string text;
    };

    // Opens histdata.log for appending in the given folder (path ends with "/"); no file drops all lines.
    explicit CHistDataLogger(const std::wstring& dataDir);
    ~CHistDataLogger();
    CHistDataLogger(const CHistDataLogger&) = delete;
    CHistDataLogger& operator=(const CHistDataLogger&) = delete;

    void Write(int level, const char* module, int line, const wchar_t* message);
    void Flush(bool all);
    // Writes what is still pending, then closes the file.
    void Close();
    bool HasFile() const;

private:
    void FlushLocked(bool all);

    FILE* m_file = nullptr;
    DWORD m_lastFlushTick = 0;
    mutable std::mutex m_lock;
    std::vector<PendingLine> m_pending;
};

// Creates the process's logger in the data folder when there is none yet.
void InitHistLog();
// Any thread. level: HIST_LOG_ERROR, HIST_LOG_WARNING or HIST_LOG_INFO; module: the caller's source module.
void WriteHistLog(int level, const char* module, int line, const wchar_t* message);
// Formats the message (wide printf format, %ls for wide texts) into 512 wide characters, cut to fit.
void WriteHistLogFormat(int level, const char* module, int line, const wchar_t* format, ...);
void FlushHistLog();
// At program exit: detaches the process's logger, writes its pending lines and closes it.
void CloseHistLog();
