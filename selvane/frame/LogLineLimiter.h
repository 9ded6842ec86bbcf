#pragma once
// How many log lines of one kind may be written: at most kMaxLines in any kWindowMs, counted on the
// platform's tick count, so that no client (nor one stuck in a reconnect loop) can fill the disk through
// the log. One limiter bounds one stream of lines: the plug-in module keeps one per connection for its
// unparsable requests, the TCP server one for refused and one for closed connections. A limiter is not
// locked: its owner asks it from one thread at a time (the one thread that writes its kind, or under the
// lock that thread's writers already share).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class CLogLineLimiter {
public:
    static constexpr std::size_t kMaxLines = 20;
    static constexpr std::uint32_t kWindowMs = 1000;

    struct Verdict {
        bool write;             // the line may be written now
        std::uint64_t leftOut;  // with write: the lines left out since the last written one
    };
    // Counts the line as written when it may be.
    Verdict Admit();

private:
    // The tick counts of the last kMaxLines written lines; next is the oldest once all are used.
    std::array<std::uint32_t, kMaxLines> m_written{};
    std::size_t m_used = 0;
    std::size_t m_next = 0;
    std::uint64_t m_leftOut = 0;
};

// Asks limiter for a line of its kind; true when the line may be written now. When lines were left out
// before it, the line saying how many goes to the API log first: head, the count, " ", what, " not logged",
// tail ("X Error : 7 unparsable lines not logged, socket=5").
bool AdmitApiLogLine(CLogLineLimiter& limiter, std::string_view head, std::string_view what,
                     std::string_view tail = {});
