#pragma once
// Message box without a desktop: the caption and text go to standard error and the answer is always OK.

namespace platform {

inline constexpr int IDOK = 1;
inline constexpr unsigned MB_OK = 0;

int MessageBox(const char* text, const char* caption, unsigned type = MB_OK);
int MessageBox(const wchar_t* text, const wchar_t* caption, unsigned type = MB_OK);

}  // namespace platform
