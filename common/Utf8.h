#pragma once
// UTF-8 <-> wide text. Invalid input never fails: each bad sequence becomes U+FFFD.
#include <string>

// out = UTF-8 of text. Null, empty, or 2^30 units and longer: out empty. Surrogates and values above
// U+10FFFF become U+FFFD.
void WideToUtf8(const wchar_t* text, std::string& out);

// out = wide text of the UTF-8 bytes up to the first zero byte. Thread-safe; reuses one process-wide buffer.
void Utf8ToWide(const char* text, std::wstring& out);
