/*
 * Turns a comma-separated field list into a set of numbers, through wide text for the splitter and
 * back to UTF-8 for the parser; "3,2,3" gives 2 and 3.
 */
#include "selvane/quote/HistoryKLines.h"

#include <vector>

#include "common/StringSplit.h"
#include "common/Utf8.h"
#include "selvane/codecs/CppJsonConv.h"

std::set<int> ParseNeedKLData(const std::string& needKLData) {
    std::set<int> fields;
    std::vector<std::wstring> pieces;
    SplitString(Utf8ToWide(needKLData.c_str()), L",", pieces);
    for (const std::wstring& piece : pieces) {
        const std::string text = WideToUtf8(piece.c_str());
        fields.insert(CppJsonConv::ParseInt32Text(text.data(), text.data() + text.size()));
    }
    return fields;
}
