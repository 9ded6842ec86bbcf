#pragma once
// An index file of the history-data server (JSON "Version" 1 and "MetaList"), and the list of its stock
// files that this installation wants and has not stored in the listed version yet. The ex-right index
// shares everything but the filter.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/core/HistDataFileInfo.h"
#include "tarvik/core/HistDataMetaItem.h"

namespace Json {
class Value;
}

class CHistDataKLRecord;

class CHistDataKLIndex {
public:
    CHistDataKLIndex() : CHistDataKLIndex("HistDataKLIndex") {}
    virtual ~CHistDataKLIndex() = default;

    bool LoadIndexFile(const wchar_t* path);
    bool ParseMetaList(const Json::Value& root);
    // All entries of the last load; items is null when there are none.
    void GetMetaList(const HistDataMetaItem*& items, int& count) const;
    // Builds the download list (wanted by the settings, not stored in this version) and returns it.
    void FilterDownloadList(CHistDataKLRecord* record, const HistDataMetaItem*& items, int& count);

    bool IsLoaded() const { return m_loaded != 0; }
    const std::wstring& LoadedPath() const { return m_path; }

protected:
    explicit CHistDataKLIndex(const char* logModule) : m_logModule(logModule) {}

    // Wanted by the settings: true or false, or no value when the file name has not the expected form.
    using WantedTest = std::function<std::optional<bool>(const std::wstring& fileName)>;
    using RecordLookup = std::function<bool(const std::wstring& fileName, HistDataFileInfo& stored)>;
    void BuildDownloadList(const WantedTest& wanted, const RecordLookup& lookup,
                           const HistDataMetaItem*& items, int& count);

private:
    bool ReadEntry(const Json::Value& element, int index, HistDataMetaItem& item) const;
    void LogBadFileName(int line, const std::wstring& fileName) const;

    const char* m_logModule;
    unsigned char m_loaded = 0;
    std::wstring m_path;
    std::vector<HistDataMetaItem> m_items;
    std::vector<HistDataMetaItem> m_downloadList;
};

// Text helpers the two filters share.
std::wstring AsciiLower(std::wstring text);
// Whether an index token is admitted by a setting's text: it occurs in it. An empty setting admits nothing.
bool SettingAdmits(const std::wstring& setting, const std::wstring& token);
