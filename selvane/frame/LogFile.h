#pragma once
// An append-only text log: one line per write, "[MM\DD hh:mm:ss:mmm] text" and CR LF, into a file named
// after the local date of the log's creation. A log whose file cannot be opened swallows its lines.
#include <concepts>
#include <mutex>
#include <string>
#include <type_traits>

class CLogFile {
public:
    // One line under construction. Each `log << ...` expression makes its own line, written when the
    // expression ends (or at Flush), so threads never share a line.
    class CLine {
    public:
        template <typename T>
        CLine(CLogFile& log, const T& first) : m_log(log) {
            *this << first;
        }
        ~CLine() { Flush(); }
        CLine(const CLine&) = delete;
        CLine& operator=(const CLine&) = delete;

        CLine& operator<<(const char* text);
        CLine& operator<<(const std::string& text);
        CLine& operator<<(const wchar_t* text);
        CLine& operator<<(const std::wstring& text);
        template <std::integral T>
        requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>) CLine&
        operator<<(T value) {
            m_text += std::to_string(value);
            return *this;
        }
        // Writes the text so far as one line (nothing when empty) and starts a new one.
        void Flush();

    private:
        CLogFile& m_log;
        std::string m_text;
    };

    // Null: a log without a file.
    explicit CLogFile(const char* path);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // openFlags as for open(2). False when name is null or a file is already open.
    bool Open(const char* name, int openFlags);
    void Close();
    bool IsOpen() const;
    std::string FileName() const;

    void WriteLine(const char* text);

    template <typename T>
    CLine operator<<(const T& first) {
        return CLine(*this, first);
    }

    static constexpr std::size_t kMaxLineBytes = 16275;  // CR LF included

private:
    int m_fd = -1;
    std::string m_fileName;
    mutable std::mutex m_lock;
};

// The process-wide API log, created on first use; valid until the library is unloaded.
CLogFile* GetApiLogFile();

// One line of the API log.
void WriteApiLog(const std::string& text);
