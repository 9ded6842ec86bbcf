#pragma once
// UTF-8 <-> wide text. Invalid input never fails: each bad sequence becomes U+FFFD.
#include <string>

// UTF-8 of text. Null, empty, or 2^30 units and longer: empty. Surrogates and values above U+10FFFF
// become U+FFFD.
std::string WideToUtf8(const wchar_t* text);

// Appends the UTF-8 bytes of one code point; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(char32_t c, std::string& out);

// Wide text of the UTF-8 bytes up to the first zero byte. Thread-safe; decodes in one process-wide buffer.
std::wstring Utf8ToWide(const char* text);
