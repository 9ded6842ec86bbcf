#include "selvane/frame/LogLineLimiter.h"

#include <utility>

#include "platform/TickCount.h"

CLogLineLimiter::Verdict CLogLineLimiter::Admit(SOCKET s) {
    const std::uint32_t now = platform::GetTickCount();
    Connection& connection = m_connections[s];
    // The oldest of the last kMaxLines lines must have left the window that ends now.
    if (connection.used == kMaxLines && now - connection.written[connection.next] < kWindowMs) {
        ++connection.leftOut;
        return {false, 0};
    }
    connection.written[connection.next] = now;
    connection.next = (connection.next + 1) % kMaxLines;
    if (connection.used < kMaxLines) ++connection.used;
    return {true, std::exchange(connection.leftOut, 0)};
}
