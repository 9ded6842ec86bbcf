#pragma once
// Conversion between a Windows code page and wide text, through iconv. Bytes that are not valid in the code
// page become U+FFFD; characters the code page cannot hold become '?'. Neither function reads past n.
#include <cstddef>
#include <string>

namespace platform {

inline constexpr unsigned CP_GBK = 936;
inline constexpr unsigned CP_UTF8 = 65001;

// False (out empty) only for a code page this machine cannot convert.
bool CodePageToWide(unsigned codePage, const char* data, std::size_t n, std::wstring& out);
bool WideToCodePage(unsigned codePage, const wchar_t* text, std::size_t n, std::string& out);

}  // namespace platform
