#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform/WinTypes.h"

// Turns each connection's byte stream into lines: CR and LF each end a line, runs of them count once, and
// only lines of at least kMinLineLength bytes are handed on. The text after a connection's last separator
// waits in its pending partial line, which never grows past kMaxPendingLength.
class CLineFramer {
public:
    static constexpr std::size_t kMinLineLength = 10;
    static constexpr std::size_t kReservedLength = 10240;
    static constexpr std::size_t kMaxPendingLength = 16u * 1024 * 1024;

    // onLine(const char* line, std::size_t length) for every complete line; onOverflow() once for a line
    // that grew past the limit (its bytes are dropped up to the next separator).
    template <typename OnLine, typename OnOverflow>
    void Frame(SOCKET s, const char* bytes, std::size_t count, OnLine&& onLine, OnOverflow&& onOverflow);

    void Drop(SOCKET s) { m_pending.erase(s); }
    void Clear() { m_pending.clear(); }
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

    std::unordered_map<SOCKET, Pending> m_pending;
};

inline bool IsLineSeparator(char c) {
    return c == '\r' || c == '\n';
}

template <typename OnLine, typename OnOverflow>
void CLineFramer::Frame(SOCKET s, const char* bytes, std::size_t count, OnLine&& onLine,
                        OnOverflow&& onOverflow) {
    auto found = m_pending.find(s);
    Pending* pending = found == m_pending.end() ? nullptr : &found->second;
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsLineSeparator(bytes[i])) continue;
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
