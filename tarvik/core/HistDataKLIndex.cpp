/*
 * Turns a JSON index file into entries, then into the subset still to be fetched. LoadIndexFile
 * reads and checks the file and has ParseMetaList fill m_items; an unusable entry is logged and
 * skipped without failing the load. FilterDownloadList makes a name test from the settings and a
 * lookup from the record database, and BuildDownloadList applies both to m_items to fill
 * m_downloadList. The pointers handed out point into these two vectors, so they hold only until
 * the next parse or build on the same object.
 */
#include "tarvik/core/HistDataKLIndex.h"

#include <json/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/Utf8.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistSettings.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool IsRegularFile(FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// The whole file, or nothing when it cannot be read or holds fewer than 2 bytes. A folder opens too and
// seeks to a huge end, so only a regular file is read.
std::optional<std::string> ReadIndexBytes(const wchar_t* path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(HistPathToNarrow(path).c_str(), "r"));
    if (!file || !IsRegularFile(file.get()) || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const long length = std::ftell(file.get());
    // Also catches the -1 that ftell returns on failure, so the cast to size_t below gets a
    // positive length.
    if (length <= 1 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    // fread may deliver less than the measured length; shrinking to its count keeps the zero
    // filler out of the JSON text.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

bool ParseJson(const std::string& bytes, Json::Value& root) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, nullptr);
    } catch (const std::exception&) {
        return false;  // too deeply nested
    }
}

// An unsigned value counts only when it fits a signed 64-bit integer, so asInt64 in the callers
// cannot throw: 9223372036854775807 passes, 9223372036854775808 does not.
bool IsJsonInteger(const Json::Value& value) {
    return value.type() == Json::intValue || (value.type() == Json::uintValue && value.isInt64());
}

// A member reads as text only from a JSON string; a missing (or null) one is empty.
// The integer value of a JSON number is 1 (1.0 counts); any other JSON type is no version.
bool IsVersionOne(const Json::Value& value) {
    if (IsJsonInteger(value)) {
        return value.asInt64() == 1;
    }
    // trunc drops the fraction, so 1.0 and 1.9 pass while 0.9 and 2.0 do not.
    return value.type() == Json::realValue && std::trunc(value.asDouble()) == 1.0;
}

bool ReadText(const Json::Value& object, const char* key, std::wstring& out) {
    // On a const object, operator[] yields a null value for a missing key and adds nothing. It
    // throws on other JSON types such as arrays, so ReadEntry tests isObject first.
    const Json::Value& value = object[key];
    out.clear();
    if (value.isNull()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = Utf8ToWide(value.asCString());
    return true;
}

// A missing size becomes 0 and still counts as success; a real number such as 10.0 is refused,
// unlike in the version test.
bool ReadFileSize(const Json::Value& object, std::int64_t& out) {
    const Json::Value& value = object["FileSize"];
    out = 0;
    if (value.isNull()) {
        return true;
    }
    if (!IsJsonInteger(value)) {
        return false;
    }
    out = value.asInt64();
    return true;
}

bool IsControl(wchar_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// A name that stays inside the folder it is saved to: no separators, drive colon, "..", "." alone or
// control characters. The raw UTF-8 is checked for NUL, which the wide conversion would cut at.
bool IsPlainFileName(const std::string& utf8Name, const std::wstring& name) {
    // ReadText accepts a missing FileName as empty text, so this is where an entry without a name
    // is refused.
    if (name.empty() || name == L"." || utf8Name.find('\0') != std::string::npos) {
        return false;
    }
    if (name.find_first_of(L"/\\:") != std::wstring::npos || name.find(L"..") != std::wstring::npos) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), IsControl);
}

// Replaces one character by one, so a line break inside a refused name cannot split the log line.
std::wstring Printable(std::wstring text) {
    std::replace_if(text.begin(), text.end(), IsControl, L'?');
    return text;
}

struct TypeToken {
    const wchar_t* setting;
    const wchar_t* admitted;
};

// Settings spell the types "min1", "min5" ...; index file names "1min", "5min" ...
constexpr const wchar_t* kIntradayTypes = L"5min|15min|30min|60min|xmin|";
// Each intraday word except min1 admits the whole intraday group, so min5 alone also lets 60min
// files through. The closing | keeps the joined pieces apart.
constexpr TypeToken kTypeTokens[] = {
    {L"day", L"day|"},          {L"week", L"week|"},        {L"month", L"month|"},
    {L"min1", L"1min|"},        {L"min5", kIntradayTypes},  {L"min15", kIntradayTypes},
    {L"min30", kIntradayTypes}, {L"min60", kIntradayTypes}, {L"xmin", kIntradayTypes},
};

// Builds the text that SettingAdmits searches: "day|min5" gives
// "day|5min|15min|30min|60min|xmin|". Unknown words add nothing, and a repeated word only repeats
// its piece.
std::wstring AdmittedTypes(const std::wstring& settingTypes) {
    std::wstring admitted;
    size_t start = 0;
    // <= lets an empty last token run once and then ends: for "day|", start is 4, equal to the
    // size, and becomes 5.
    while (start <= settingTypes.size()) {
        size_t end = settingTypes.find(L'|', start);
        if (end == std::wstring::npos) {
            end = settingTypes.size();
        }
        const std::wstring token = settingTypes.substr(start, end - start);
        for (const TypeToken& type : kTypeTokens) {
            if (token == type.setting) {
                admitted += type.admitted;
            }
        }
        start = end + 1;
    }
    return admitted;
}

}  // namespace

std::wstring AsciiLower(std::wstring text) {
    for (wchar_t& ch : text) {
        if (ch >= L'A' && ch <= L'Z') {
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
        }
    }
    return text;
}

// The test for an empty setting matters for an empty token, which find would locate even in an
// empty text.
bool SettingAdmits(const std::wstring& setting, const std::wstring& token) {
    return !setting.empty() && setting.find(token) != std::wstring::npos;
}

bool CHistDataKLIndex::LoadIndexFile(const wchar_t* path) {
    if (path == nullptr) {
        return false;
    }
    // Reset before reading, so after a failure IsLoaded is false while LoadedPath names the file
    // just tried. m_items is cleared only in ParseMetaList; an earlier failure leaves the former
    // entries, and only the result or IsLoaded tells the two cases apart.
    m_loaded = 0;
    m_path = path;
    const std::optional<std::string> bytes = ReadIndexBytes(path);
    Json::Value root;
    // The order matters: bytes is dereferenced only when present, and root is indexed by name only
    // once it is known to be an object.
    if (!bytes || !ParseJson(*bytes, root) || !root.isObject()) {
        return false;
    }
    const Json::Value& version = root["Version"];
    if (!IsVersionOne(version)) {
        return false;
    }
    const bool result = ParseMetaList(root);
    m_loaded = result ? 1 : 0;
    return result;
}

// The caller passes its own line number, so the log shows which check refused the name. The
// Chinese text says that the file name is not as expected.
void CHistDataKLIndex::LogBadFileName(int line, const std::wstring& fileName) const {
    WriteHistLogFormat(HIST_LOG_ERROR, m_logModule, line, L"%ls, 文件名不符合预期",
                       Printable(fileName).c_str());
}

// Stops at the first member of a wrong type, so item may be half filled when the result is false;
// ParseMetaList then drops it.
bool CHistDataKLIndex::ReadEntry(const Json::Value& element, int index, HistDataMetaItem& item) const {
    if (!element.isObject() || !ReadFileSize(element, item.FileSize) ||
        !ReadText(element, "FileName", item.FileName) || !ReadText(element, "UpdateTime", item.UpdateTime) ||
        !ReadText(element, "CheckCode", item.CheckCode) || !ReadText(element, "FileUrl", item.FileUrl)) {
        WriteHistLogFormat(HIST_LOG_ERROR, m_logModule, __LINE__,
                           L"index entry %d skipped: a member has the wrong JSON type", index);
        return false;
    }
    const Json::Value& name = element["FileName"];
    if (!IsPlainFileName(name.isString() ? name.asString() : std::string(), item.FileName)) {
        LogBadFileName(__LINE__, item.FileName);
        return false;
    }
    return true;
}

// Succeeds for any array, even an empty one or one whose entries were all skipped; a root without
// an array leaves the list empty and fails.
bool CHistDataKLIndex::ParseMetaList(const Json::Value& root) {
    m_items.clear();
    const Json::Value& list = root.isObject() ? root["MetaList"] : Json::Value::nullSingleton();
    if (!list.isArray()) {
        return false;
    }
    m_items.reserve(list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        HistDataMetaItem item;
        if (ReadEntry(list[i], static_cast<int>(i), item)) {
            m_items.push_back(std::move(item));
        }
    }
    return true;
}

void CHistDataKLIndex::GetMetaList(const HistDataMetaItem*& items, int& count) const {
    items = m_items.empty() ? nullptr : m_items.data();
    count = static_cast<int>(m_items.size());
}

void CHistDataKLIndex::BuildDownloadList(const WantedTest& wanted, const RecordLookup& lookup,
                                         const HistDataMetaItem*& items, int& count) {
    m_downloadList.clear();
    for (const HistDataMetaItem& item : m_items) {
        const std::optional<bool> isWanted = wanted(item.FileName);
        if (!isWanted) {
            LogBadFileName(__LINE__, item.FileName);
            continue;
        }
        HistDataFileInfo stored;
        // The lookup runs only for wanted files. Times compare as text, character by character, so
        // they order correctly only in one fixed-width form: "9" sorts after "10". An equal time
        // means the file is already stored.
        if (*isWanted && (!lookup(item.FileName, stored) || stored.update_time < item.UpdateTime)) {
            m_downloadList.push_back(item);
        }
    }
    std::stable_sort(m_downloadList.begin(), m_downloadList.end(), MetaItemLess);
    items = m_downloadList.empty() ? nullptr : m_downloadList.data();
    count = static_cast<int>(m_downloadList.size());
}

void CHistDataKLIndex::FilterDownloadList(CHistDataKLRecord* record, const HistDataMetaItem*& items,
                                          int& count) {
    // Set first, so a null record gives the caller an empty list instead of stale pointers.
    items = nullptr;
    count = 0;
    if (record == nullptr) {
        return;
    }
    const std::wstring markets = AsciiLower(GetDownloadMarket());
    const std::wstring types = AdmittedTypes(AsciiLower(GetDownloadKLineType()));
    const auto wanted = [&](const std::wstring& name) -> std::optional<bool> {
        const size_t p1 = name.find(L'_');
        // Without the test, npos + 1 would wrap to 0 and search from the start again.
        const size_t p2 = p1 == std::wstring::npos ? p1 : name.find(L'_', p1 + 1);
        if (p2 == std::wstring::npos) {
            return std::nullopt;
        }
        // For "HK_day_2.zip", p1 is 2 and p2 is 6, which gives the market "hk" and the type "day".
        // Both sides are in lower case, so case does not matter.
        return SettingAdmits(markets, AsciiLower(name.substr(0, p1))) &&
               SettingAdmits(types, AsciiLower(name.substr(p1 + 1, p2 - p1 - 1)));
    };
    const auto lookup = [record](const std::wstring& name, HistDataFileInfo& stored) {
        return record->GetDownloadKLFileInfo(name.c_str(), stored);
    };
    BuildDownloadList(wanted, lookup, items, count);
}
