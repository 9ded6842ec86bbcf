#include "common/Utf8.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "common/AutoLock.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kMaxWideUnits = std::size_t{1} << 30;
constexpr std::size_t kBufferStep = 1024;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Lead byte → sequence length and the allowed range of the second byte (which rules out overlong forms,
// surrogates and values above U+10FFFF). Length 0: not a lead byte.
struct LeadRule {
    int length;
    unsigned char secondMin;
    unsigned char secondMax;
};

LeadRule RuleFor(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead < 0xC2) return {0, 0, 0};
    if (lead < 0xE0) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead < 0xF0) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead < 0xF4) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Decodes one character at text[at] (at < n) and advances at. A malformed sequence gives U+FFFD and
// consumes its longest valid beginning (at least one byte), so the next character is not lost.
char32_t DecodeOne(const unsigned char* text, std::size_t n, std::size_t& at) {
    unsigned char lead = text[at++];
    LeadRule rule = RuleFor(lead);
    if (rule.length == 1) return lead;
    if (rule.length == 0) return kReplacement;
    if (at >= n || text[at] < rule.secondMin || text[at] > rule.secondMax) return kReplacement;
    char32_t value = lead & (0x7F >> rule.length);
    for (int i = 1; i < rule.length; ++i) {
        if (at >= n || !IsContinuation(text[at])) return kReplacement;
        value = (value << 6) | (text[at++] & 0x3F);
    }
    return value;
}

// Writes the units of n bytes into out (room for at least n units) and returns the count written.
std::size_t DecodeUtf8(const char* text, std::size_t n, wchar_t* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t written = 0;
    for (std::size_t at = 0; at < n;) out[written++] = static_cast<wchar_t>(DecodeOne(bytes, n, at));
    return written;
}

// The conversion buffer only grows, in whole steps of 1024 units.
struct ConversionBuffer {
    CCriticalSection lock;
    std::vector<wchar_t> units;

    wchar_t* Reserve(std::size_t needed) {
        if (units.size() < needed) units.resize((needed - 1 + kBufferStep) / kBufferStep * kBufferStep);
        return units.data();
    }
};

ConversionBuffer& Buffer() {
    static ConversionBuffer buffer;
    return buffer;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string WideToUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    std::size_t length = std::wcslen(text);
    if (length == 0 || length >= kMaxWideUnits) return out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(static_cast<char32_t>(static_cast<std::uint32_t>(text[i])), out);
    return out;
}

std::wstring Utf8ToWide(const char* text) {
    std::size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n == 0) return {};
    ConversionBuffer& buffer = Buffer();
    CAutoLock lock(&buffer.lock);
    wchar_t* units = buffer.Reserve(2 * n + 1);
    std::size_t written = DecodeUtf8(text, n, units);
    units[written] = L'\0';
    return std::wstring(units, written);
}
