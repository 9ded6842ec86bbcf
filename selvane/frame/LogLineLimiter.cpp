/*
 * Caps a stream of log lines with a ring of the tick counts of its last written lines, and reports
 * how many were left out just before the next line that passes.
 */
#include "selvane/frame/LogLineLimiter.h"

#include <string>
#include <utility>

#include "platform/TickCount.h"
#include "selvane/frame/LogFile.h"

CLogLineLimiter::Verdict CLogLineLimiter::Admit() {
    // The unsigned difference below stays right when the tick count wraps: 5 - 4294967290 gives
    // 11.
    const std::uint32_t now = platform::GetTickCount();
    // The oldest of the last kMaxLines lines must have left the window that ends now.
    if (m_used == kMaxLines && now - m_written[m_next] < kWindowMs) {
        ++m_leftOut;
        return {false, 0};
    }
    m_written[m_next] = now;
    m_next = (m_next + 1) % kMaxLines;
    if (m_used < kMaxLines) ++m_used;
    return {true, std::exchange(m_leftOut, 0)};
}

bool AdmitApiLogLine(CLogLineLimiter& limiter, std::string_view head, std::string_view what,
                     std::string_view tail) {
    const CLogLineLimiter::Verdict verdict = limiter.Admit();
    // This extra line bypasses Admit, so it takes no slot in the ring.
    if (verdict.write && verdict.leftOut != 0) {
        std::string line(head);
        line += std::to_string(verdict.leftOut);
        line += ' ';
        line += what;
        line += " not logged";
        line += tail;
        WriteApiLog(line);
    }
    return verdict.write;
}
