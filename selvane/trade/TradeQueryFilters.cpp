/*
 * Turns the comma-separated filter texts of the position and order queries into sets and bounds,
 * then tests items against them. An item must pass each filter given, and an empty set or absent
 * bound lets it through. For positions, the tests on the item's own fields come first, since the
 * stock type has to be asked from the host.
 */
#include "selvane/trade/TradeQueryFilters.h"

#include <string_view>
#include <vector>

#include "common/StringSplit.h"
#include "common/Utf8.h"
#include "selvane/codecs/CppJsonConv.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/hostapi/IHostQuoteData.h"

namespace {

constexpr char kListSeparator = ',';
constexpr wchar_t kCodeSeparators[] = L",";
// White space as the C locale knows it for wide characters.
constexpr wchar_t kBlanks[] = L" \t\n\v\f\r";
// A type list holding this lets every stock pass.
constexpr std::int32_t kAnyStockType = 0;

std::int32_t ReadInt32(std::string_view text) {
    return CppJsonConv::ParseInt32Text(text.data(), text.data() + text.size());
}

// Blanks inside the piece stay, and an all-blank piece becomes empty. For " 00700 " first is 1 and
// last is 5, so five characters are kept.
std::wstring Trimmed(const std::wstring& piece) {
    const std::size_t first = piece.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) return {};
    const std::size_t last = piece.find_last_not_of(kBlanks);
    return piece.substr(first, last - first + 1);
}

// The host's type of the stock with that code; false when it cannot be read.
bool ReadStockType(const StockTypeSource& source, const std::wstring& code, int& type) {
    // No host interface, an unknown code (id 0) and a failed lookup all give false, which the
    // position filter treats as a pass.
    if (source.quoteData == nullptr) return false;
    const INT64 stockId = source.quoteData->GetStockIDByCode(code.c_str(), source.market);
    if (stockId == 0) return false;
    int market = 0;
    wchar_t codeOut[HOST_CODE_UNITS] = {};
    wchar_t nameOut[HOST_NAME_UNITS] = {};
    return source.quoteData->GetStockInfo(stockId, &market, codeOut, nameOut, nullptr, &type, nullptr,
                                          nullptr);
}

// The status and code tests of today's and past orders, whose items differ in other fields.
template <class Item>
bool MatchStatusAndCode(const Item& item, const std::set<std::int32_t>& statuses,
                        const std::set<std::wstring>& codes) {
    if (!statuses.empty() && !statuses.contains(item.Status)) return false;
    return codes.empty() || codes.contains(item.StockCode);
}

}  // namespace

// Empty pieces are skipped and duplicates merge: "1,,3," gives {1, 3}, and "," gives an empty set,
// which filters nothing.
std::set<std::int32_t> ParseIntList(const std::string& text) {
    std::set<std::int32_t> values;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find(kListSeparator);
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) values.insert(ReadInt32(piece));
        // Without this break the last piece would repeat forever: npos + 1 wraps to 0, so nothing
        // would be removed from rest.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return values;
}

std::set<std::wstring> ParseCodeList(const std::string& text) {
    std::set<std::wstring> codes;
    if (text.empty()) return codes;
    // Any non-empty text must leave a non-empty set, or a list of separators alone would match
    // every code. As a result, an item with an empty code also passes.
    codes.insert(std::wstring());
    std::vector<std::wstring> pieces;
    SplitString(Utf8ToWide(text.c_str()), kCodeSeparators, pieces);
    for (const std::wstring& piece : pieces) codes.insert(Trimmed(piece));
    return codes;
}

// Presence is kept apart from the value, so a bound of "0" still filters while an empty text does
// not.
PLRatioRange ParsePLRatioRange(const std::string& minText, const std::string& maxText) {
    PLRatioRange range;
    range.hasMin = !minText.empty();
    range.hasMax = !maxText.empty();
    if (range.hasMin) range.min = ReadInt32(minText);
    if (range.hasMax) range.max = ReadInt32(maxText);
    return range;
}

bool MatchCodeFilter(const std::wstring& code, const std::set<std::wstring>& codes) {
    return codes.empty() || codes.contains(code);
}

bool MatchPositionFilter(const QueryHKPosition_HKPositionArrItem& item, const PLRatioRange& range,
                         const std::set<std::int32_t>& types, const std::set<std::wstring>& codes,
                         const StockTypeSource& source) {
    // Once either bound is given, an item without a valid ratio is dropped. Both bounds are
    // inclusive: with 5 and 10, ratios 5 and 10 stay and 11 goes.
    if (range.hasMin || range.hasMax) {
        if (item.PLRatioValid == 0) return false;
        if (range.hasMin && item.PLRatio < range.min) return false;
        if (range.hasMax && item.PLRatio > range.max) return false;
    }
    if (!MatchCodeFilter(item.StockCode, codes)) return false;
    if (types.empty() || types.contains(kAnyStockType)) return true;
    int type = 0;
    // A stock whose type cannot be read is kept, so a failed host lookup never hides a position.
    return !ReadStockType(source, item.StockCode, type) || types.contains(type);
}

bool MatchOrderFilter(const QueryHKOrder_HKOrderArrItem& item, INT64 orderId,
                      const std::set<std::int32_t>& statuses, const std::set<std::wstring>& codes) {
    // Order id 0 means no id was asked for; another id still has to pass the status and code
    // tests.
    if (orderId != 0 && item.OrderID != orderId) return false;
    return MatchStatusAndCode(item, statuses, codes);
}

bool MatchHisOrderFilter(const QueryUSHisOrder_USOrderArrItem& item, const std::set<std::int32_t>& statuses,
                         const std::set<std::wstring>& codes) {
    return MatchStatusAndCode(item, statuses, codes);
}
