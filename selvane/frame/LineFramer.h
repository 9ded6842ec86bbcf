#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/WinTypes.h"

// Turns each connection's byte stream into lines: CR and LF each end a line, runs of them count once, and
// only lines of at least kMinLineLength bytes are handed on. The text after a connection's last separator
// waits in its pending partial line, which never grows past kMaxPendingLength. A line may hold a secret
// anywhere, so every byte the pending line held is wiped once the line is handed on or dropped, and before
// its buffer moves. Window thread.
class CLineFramer {
public:
    static constexpr std::size_t kMinLineLength = 10;
    static constexpr std::size_t kReservedLength = 10240;
    static constexpr std::size_t kMaxPendingLength = 16u * 1024 * 1024;

    CLineFramer() = default;
    ~CLineFramer() { Clear(); }
    CLineFramer(const CLineFramer&) = delete;
    CLineFramer& operator=(const CLineFramer&) = delete;

    // onLine(const char* line, std::size_t length) for every complete line; onOverflow() once for a line
    // that grew past the limit (its bytes are dropped up to the next separator).
    template <typename OnLine, typename OnOverflow>
    void Frame(SOCKET s, const char* bytes, std::size_t count, OnLine&& onLine, OnOverflow&& onOverflow);

    void Drop(SOCKET s);
    void Clear();
    void Reserve() { m_pending.reserve(64); }
    bool HasPending(SOCKET s) const { return m_pending.count(s) != 0; }

private:
    struct Pending {
        std::string text;
        bool discarding = false;
    };
    Pending& PendingOf(SOCKET s);
    // Appends to the pending line; false when that would pass the limit (the line is then discarded).
    bool Append(Pending& pending, const char* bytes, std::size_t count);
    static void ResetPending(Pending& pending);
    // Gives the pending line room for at least length bytes, wiping the buffer it leaves.
    static void Grow(std::string& text, std::size_t length);

    std::unordered_map<SOCKET, Pending> m_pending;
};

inline bool IsLineSeparator(char c) {
    return c == '\r' || c == '\n';
}

// Finds the separators of one block with memchr, a word at a time instead of byte by byte. The next CR and
// the next LF are each remembered until passed, so every byte is scanned at most once for each of them.
class LineSeparatorScan {
public:
    LineSeparatorScan(const char* bytes, std::size_t count)
        : m_bytes(bytes), m_count(count), m_cr(Find('\r', 0)), m_lf(Find('\n', 0)) {}

    // Index of the first separator at or after from, or the block's length.
    std::size_t Next(std::size_t from) {
        if (m_cr < from) m_cr = Find('\r', from);
        if (m_lf < from) m_lf = Find('\n', from);
        return m_cr < m_lf ? m_cr : m_lf;
    }

private:
    std::size_t Find(char c, std::size_t from) const {
        const void* at = from < m_count ? std::memchr(m_bytes + from, c, m_count - from) : nullptr;
        return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - m_bytes) : m_count;
    }

    const char* m_bytes;
    std::size_t m_count;
    std::size_t m_cr;
    std::size_t m_lf;
};

template <typename OnLine, typename OnOverflow>
void CLineFramer::Frame(SOCKET s, const char* bytes, std::size_t count, OnLine&& onLine,
                        OnOverflow&& onOverflow) {
    auto found = m_pending.find(s);
    Pending* pending = found == m_pending.end() ? nullptr : &found->second;
    std::size_t start = 0;
    LineSeparatorScan separators(bytes, count);
    for (std::size_t i = separators.Next(0); i < count; i = separators.Next(start)) {
        if (pending != nullptr && (pending->discarding || !pending->text.empty())) {
            // The line began in an earlier block: complete it in the pending text.
            if (!pending->discarding) {
                if (Append(*pending, bytes + start, i - start)) {
                    if (pending->text.size() >= kMinLineLength)
                        onLine(pending->text.data(), pending->text.size());
                } else {
                    onOverflow();
                }
            }
            ResetPending(*pending);
        } else if (i - start >= kMinLineLength) {
            onLine(bytes + start, i - start);  // whole line inside this block: no copy
        }
        start = i + 1;
    }
    if (start < count) {
        if (pending == nullptr) pending = &PendingOf(s);
        if (!pending->discarding && !Append(*pending, bytes + start, count - start)) onOverflow();
    }
}
