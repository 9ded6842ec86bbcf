/*
 * Turns request dates into wide text for the host and numeric dates into reply text.
 */
#include "selvane/quote/QuoteHostRead.h"

#include <cstdio>

#include "common/Utf8.h"

namespace {

constexpr std::size_t kDateTextBytes = 16;

}  // namespace

HostDateArg::HostDateArg(const std::string& utf8)
    : m_text(utf8.empty() ? std::wstring() : Utf8ToWide(utf8.c_str())) {}

std::string YyyyMmDdText(std::int64_t year, std::int64_t month, std::int64_t day) {
    char text[kDateTextBytes] = {};
    // Month and day are zero-padded: 2024, 1, 5 gives 2024-01-05; longer text is cut to fit.
    std::snprintf(text, sizeof(text), "%d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    return text;
}
