/*
 * Cuts text into tokens by searching in turn for the next non-delimiter and the next delimiter.
 */
#include "common/StringSplit.h"

int SplitString(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out) {
    if (text.empty() || delimiters.empty()) return 0;
    out.clear();
    std::wstring::size_type start = text.find_first_not_of(delimiters);
    while (start != std::wstring::npos) {
        std::wstring::size_type end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        // After a token that runs to the end of text, end is npos, so this search finds nothing
        // and the loop stops.
        start = text.find_first_not_of(delimiters, end);
    }
    return 1;
}
