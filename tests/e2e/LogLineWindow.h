#pragma once
// Counting the API log's lines of a kind that the plug-in writes at most 20 of in any second, and the
// lines that say how many of them were left out. The plug-in's clock is its own, so the counts are held
// against the time the test measured around the lines, a bound that holds however fast the machine is.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

namespace e2e {

constexpr std::size_t kMaxLinesPerWindow = 20;
constexpr std::chrono::milliseconds kLogLineWindow{1000};

// The most lines of one kind written within a stretch of time: kMaxLinesPerWindow for every window it
// touches (a tick count in milliseconds, so one more millisecond at each end).
inline std::size_t MostLinesWithin(std::chrono::steady_clock::duration stretch) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(stretch).count() + 2;
    return kMaxLinesPerWindow * static_cast<std::size_t>(ms / kLogLineWindow.count() + 1);
}

// The lines of one kind in a log, and those that say how many of them were left out.
struct LinesOfKind {
    std::size_t written = 0;       // lines that hold the kind's text
    std::size_t leftOutLines = 0;  // lines that match the left-out pattern
    std::uint64_t leftOut = 0;     // the sum of the counts those name (the pattern's first group)
};

// Calls onLine(const std::string&) for every line of the log, without its line end.
template <class OnLine>
void ForEachLogLine(const std::string& log, OnLine&& onLine) {
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        onLine(log.substr(start, end - start));
        start = end + 2;
    }
}

inline LinesOfKind CountLinesOfKind(const std::string& log, std::string_view text,
                                    const std::regex& leftOut) {
    LinesOfKind found;
    ForEachLogLine(log, [&](const std::string& line) {
        std::smatch match;
        if (line.find(text) != std::string::npos) {
            ++found.written;
        } else if (std::regex_search(line, match, leftOut)) {
            ++found.leftOutLines;
            found.leftOut += std::stoull(match[1]);
        }
    });
    return found;
}

}  // namespace e2e
