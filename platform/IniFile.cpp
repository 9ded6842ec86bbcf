/*
 * Looks up one value in an INI file and returns it as a number or as text. Both public functions
 * go through FindValue, which opens and scans the file anew on each call, so edits are seen at
 * once and nothing is cached. The helpers work on views into the current line; only the value
 * found is copied out.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// A lone quote or a mismatched pair stays in the text, which is why at least two characters are
// required.
std::string_view StripQuotes(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// Folds only A to Z; other bytes, including those of multi-byte UTF-8 characters, must match
// exactly.
bool EqualNoCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

// A "[name]" line gives the section name; anything else is not a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

std::optional<std::string> FindValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    // In binary mode a CR before the line feed stays in the line; Trim removes it.
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string_view wantedSection = Trim(section);
    std::string_view wantedKey = Trim(key);
    bool inSection = false;
    std::string raw;
    while (std::getline(file, raw)) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';') continue;
        if (auto name = SectionName(line)) {
            // Set anew at each header, so a section that appears twice is searched in both places,
            // and keys before the first header never match.
            inSection = EqualNoCase(*name, wantedSection);
            continue;
        }
        auto equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        // Splits at the first equals sign, so "a=b=c" gives "b=c" for key a. Trimming comes before
        // quote removal, so blanks inside the quotes survive. The copy is needed because the view
        // points into raw.
        if (EqualNoCase(Trim(line.substr(0, equals)), wantedKey))
            return std::string(StripQuotes(Trim(line.substr(equals + 1))));
    }
    return std::nullopt;
}

// Decimal reading with 32-bit wrap-around, as the Windows conversion does.
UINT ParseLeadingInteger(std::string_view text) {
    size_t at = text.find_first_not_of(kBlanks);
    if (at == std::string_view::npos) return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    // Unsigned arithmetic makes overflow well defined: "4294967297" gives 1, "12abc" gives 12 and
    // "-12" gives 4294967284, which is -12 once cast to int.
    UINT value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10u + static_cast<UINT>(text[at] - '0');
    return negative ? 0u - value : value;
}

}  // namespace

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
    auto value = FindValue(section, key, path);
    // A key with an empty value counts as missing here, while GetPrivateProfileString returns that
    // empty text.
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    return ParseLeadingInteger(*value);
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path) {
    if (buffer == nullptr || size == 0) return 0;
    auto value = FindValue(section, key, path);
    // The view points into value or into the caller's default, so value must stay alive until the
    // copy below is done.
    std::string_view text =
        value ? std::string_view(*value) : Trim(defaultValue != nullptr ? defaultValue : "");
    // Leaves room for the terminator: with size 4, "hello" is stored as "hel" and 3 is returned.
    // The size check above keeps size - 1 from wrapping.
    size_t count = std::min<size_t>(text.size(), size - 1);
    if (count > 0) std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

}  // namespace platform
