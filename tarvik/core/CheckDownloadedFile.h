#pragma once
// Checks a downloaded stock file against its index entry: exact byte size and MD5 digest (either case).

#include <cstdint>
#include <string>

bool CheckDownloadedFile(int64_t fileSize, const std::wstring& checkCode, const std::wstring& path);
