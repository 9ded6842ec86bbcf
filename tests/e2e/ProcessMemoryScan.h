#pragma once
// Searches the writable private memory of another process (heap, stacks, data, anonymous mappings) for a
// byte string, through /proc/<pid>/maps and /proc/<pid>/mem, and finds where its argument strings lie. The
// scanning process must be allowed to trace the other one (its parent is). Run from the test process against
// a child, so that the test's own copies of what it looks for are not counted.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct MemoryScan {
    std::size_t hits = 0;          // places where the text starts
    std::size_t bytesScanned = 0;  // bytes read from the process
    std::size_t hitsSkipped = 0;   // places within the skipped range, not counted in hits
};

// Addresses from begin up to end.
struct AddressRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool Contains(std::uintptr_t address) const { return address >= begin && address < end; }
};

// Where the process's argument strings lie (fields 48 and 49 of /proc/<pid>/stat, after the name in
// parentheses, which may itself hold blanks); an empty range when they cannot be read.
inline AddressRange ArgumentArea(pid_t pid) {
    constexpr int kArgStartField = 48;
    constexpr int kFirstFieldAfterName = 3;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return {};
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string passed;
    for (int field = kFirstFieldAfterName; field < kArgStartField; ++field) fields >> passed;
    AddressRange area;
    if (!(fields >> area.begin >> area.end)) return {};
    return area;
}

// A sanitizer reserves its shadow memory as writable mappings of terabytes, almost all never touched; they
// hold the sanitizer's own bookkeeping, never a copy of the program's bytes, and are skipped.
constexpr std::uintptr_t kLargestMappingScanned = std::uintptr_t{64} << 30;

// Places where the text starts within skipped count apart (in hitsSkipped).
inline MemoryScan ScanProcessMemory(pid_t pid, std::string_view text, AddressRange skipped = {}) {
    constexpr std::size_t kChunk = 1 << 20;
    MemoryScan scan;
    const std::string proc = "/proc/" + std::to_string(pid);
    const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0 || text.empty()) {
        if (mem >= 0) close(mem);
        return scan;
    }
    std::ifstream maps(proc + "/maps");
    std::vector<char> buffer(kChunk + text.size());
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 4 || perms[1] != 'w' || perms[3] != 'p') continue;
        const std::size_t dash = range.find('-');
        const std::uintptr_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (end - begin > kLargestMappingScanned) continue;
        // carried: the end of the previous chunk, so that a text across two chunks is found.
        std::size_t carried = 0;
        for (std::uintptr_t at = begin; at < end; at += kChunk) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintptr_t>(kChunk, end - at));
            const ssize_t got = pread(mem, buffer.data() + carried, want, static_cast<off_t>(at));
            if (got <= 0) {
                carried = 0;
                continue;
            }
            scan.bytesScanned += static_cast<std::size_t>(got);
            const std::string_view window(buffer.data(), carried + static_cast<std::size_t>(got));
            const std::uintptr_t windowStart = at - carried;
            for (std::size_t found = window.find(text); found != std::string_view::npos;
                 found = window.find(text, found + 1))
                ++(skipped.Contains(windowStart + found) ? scan.hitsSkipped : scan.hits);
            carried = std::min(window.size(), text.size() - 1);
            std::copy(window.end() - carried, window.end(), buffer.data());
        }
    }
    close(mem);
    return scan;
}

}  // namespace e2e
