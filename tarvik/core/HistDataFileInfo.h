#pragma once
// One download record: which version of a stock file is stored.
#include <cstdint>
#include <string>

struct HistDataFileInfo {
    std::int64_t file_size = 0;
    std::wstring file_name;
    std::wstring file_checksum;
    std::wstring update_time;
};
