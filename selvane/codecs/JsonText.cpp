/*
 * Appends JSON tokens to the caller's string after whatever it already holds. A string is scanned
 * for its first byte that needs an escape: without one it is copied whole, otherwise runs of plain
 * bytes alternate with escapes. Both integer overloads share one template over std::to_chars,
 * which ignores the locale.
 */
#include "selvane/codecs/JsonText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape of a byte that needs one, or null.
const char* ShortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// Bytes from 0x80 up stay false, so UTF-8 sequences pass through unchanged.
constexpr std::array<bool, 256> MakeEscapeTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}

constexpr std::array<bool, 256> kNeedsEscape = MakeEscapeTable();

bool NeedsEscape(unsigned char c) {
    return kNeedsEscape[c];
}

template <class Integer>
void AppendDigits(std::string& out, Integer value) {
    // The longest values, such as -9223372036854775808, take 20 characters, so the conversion
    // cannot run out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !NeedsEscape(static_cast<unsigned char>(text[first]))) ++first;
    const std::size_t at = out.size();
    // The text must not lie inside out, as growing out may move its buffer.
    if (first == text.size()) {
        // Most texts need no escape: one copy between the quotes.
        out.resize(at + text.size() + 2);
        char* p = out.data() + at;
        *p = '"';
        std::memcpy(p + 1, text.data(), text.size());
        p[text.size() + 1] = '"';
        return;
    }
    out += '"';
    std::size_t plain = 0;  // start of the bytes not yet copied
    // For ab"c the scan starts at 2: ab is copied, then the escape, and c follows after the loop.
    for (std::size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c)) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (const char* escape = ShortEscape(c)) {
            out += escape;
        } else {
            const char unicode[] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
            out.append(unicode, sizeof unicode);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendDecimal(std::string& out, std::int64_t value) {
    AppendDigits(out, value);
}

void AppendDecimal(std::string& out, std::uint64_t value) {
    AppendDigits(out, value);
}
