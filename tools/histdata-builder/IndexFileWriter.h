#pragma once
// Index files of the history-data server: {"MetaList":[{...}],"Version":1}.

#include <cstdint>
#include <string>
#include <vector>

namespace histbuild {

struct IndexEntry {
    int64_t FileSize = 0;
    std::string FileName;
    std::string CheckCode;
    std::string UpdateTime;
    std::string FileUrl;
};

std::string BuildIndexJson(const std::vector<IndexEntry>& entries, int version = 1);
// MD5 of the bytes as 32 lower-case hex digits.
std::string Md5Hex(const std::string& bytes);

}  // namespace histbuild
