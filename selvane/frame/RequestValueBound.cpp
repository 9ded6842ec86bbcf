#include "selvane/frame/RequestValueBound.h"

#include <array>
#include <cstring>

namespace {

// What a byte outside strings and comments means to the count. Plain bytes are those of numbers and
// literals (and stray bytes the reader refuses): a run of them is one value.
enum ByteClass : unsigned char { kPlain, kBlank, kQuote, kSlash, kOpen, kClose, kComma };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = kBlank;
    classes['"'] = kQuote;
    classes['/'] = kSlash;
    classes['['] = kOpen;
    classes['{'] = kOpen;
    classes[']'] = kClose;
    classes['}'] = kClose;
    classes[','] = kComma;
    return classes;
}();

ByteClass ClassOf(char c) {
    return static_cast<ByteClass>(kClasses[static_cast<unsigned char>(c)]);
}

// Past the string whose opening quote is just behind p. A quote ends it unless an odd run of backslashes
// stands before it; such a run never reaches back past p, which follows a quote.
const char* SkipString(const char* p, const char* end) {
    while (p < end) {
        const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (quote == nullptr) return end;
        const char* run = quote;
        while (run > p && run[-1] == '\\') --run;
        if ((quote - run) % 2 == 0) return quote + 1;
        p = quote + 1;
    }
    return end;
}

// Past the comment whose slash is just behind p, or p itself when no comment starts there.
const char* SkipComment(const char* p, const char* end) {
    if (p == end) return p;
    if (*p == '*') {
        for (const char* at = p + 1; at + 1 < end; ++at) {
            if (at[0] == '*' && at[1] == '/') return at + 2;
        }
        return end;
    }
    if (*p == '/') {
        while (p < end && *p != '\n' && *p != '\r') ++p;
        return p;
    }
    return p;
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end) {
        const ByteClass c = ClassOf(*p);
        if (c == kBlank) {
            ++p;
        } else if (c == kSlash && SkipComment(p + 1, end) != p + 1) {
            p = SkipComment(p + 1, end);
        } else {
            break;
        }
    }
    return p;
}

}  // namespace

std::size_t CountJsonValues(std::string_view text, std::size_t limit) {
    const char* end = text.data() + text.size();
    const char* p = SkipBlanks(text.data(), end);
    if (p == end || ClassOf(*p) != kOpen) return 0;
    // Every value of a container but its first follows one of its commas; first says that a container has
    // just opened, so that the next value is counted as its first.
    std::size_t count = 0;
    std::size_t depth = 0;
    bool first = false;
    while (p < end) {
        switch (ClassOf(*p++)) {
            case kBlank:
                continue;
            case kQuote:
                p = SkipString(p, end);
                break;
            case kSlash:
                if (const char* after = SkipComment(p, end); after != p) {
                    p = after;
                    continue;
                }
                break;
            case kOpen:
                if (first) ++count;
                ++depth;
                first = true;
                if (count > limit) return count;
                continue;
            case kClose:
                first = false;
                if (--depth == 0) return count;  // the end of the first value: the reader ignores the rest
                continue;
            case kComma:
                if (++count > limit) return count;
                continue;
            case kPlain:
                while (p < end && ClassOf(*p) == kPlain) ++p;
                break;
        }
        // A string, a number or a literal.
        if (first) {
            first = false;
            if (++count > limit) return count;
        }
    }
    return count;
}
