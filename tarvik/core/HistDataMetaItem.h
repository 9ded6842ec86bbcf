#pragma once
// One entry of an index file: a stock file with its size, version text, MD5 text and URL.
#include <cstdint>
#include <string>

struct HistDataMetaItem {
    std::int64_t FileSize = 0;
    std::wstring FileName;
    std::wstring UpdateTime;
    std::wstring CheckCode;
    std::wstring FileUrl;
};

// Order of the download lists: UpdateTime, then FileName.
bool MetaItemLess(const HistDataMetaItem& a, const HistDataMetaItem& b);
