/*
 * Picks the ex-right files to download by giving the base class two callbacks, one judging a name
 * by its market token and one fetching its stored record.
 */
#include "tarvik/core/HistDataExrIndex.h"

#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistSettings.h"

void CHistDataExrIndex::FilterDownloadList(CHistDataExrRecord* record, const HistDataMetaItem*& items,
                                           int& count) {
    // Cleared first, so a null record leaves an empty list.
    items = nullptr;
    count = 0;
    if (record == nullptr) {
        return;
    }
    const std::wstring markets = AsciiLower(GetDownloadMarket());
    const auto wanted = [&markets](const std::wstring& name) -> std::optional<bool> {
        const size_t p1 = name.find(L'_');
        if (p1 == std::wstring::npos) {
            return std::nullopt;
        }
        // US_day.dat gives the token us, as both sides are lowered.
        return SettingAdmits(markets, AsciiLower(name.substr(0, p1)));
    };
    const auto lookup = [record](const std::wstring& name, HistDataFileInfo& stored) {
        return record->GetDownloadExrFileInfo(name.c_str(), stored);
    };
    BuildDownloadList(wanted, lookup, items, count);
}
