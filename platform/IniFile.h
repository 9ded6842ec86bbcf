#pragma once
// Reads of private-profile (INI) files with the behaviour of the Windows functions of the same names:
// section and key names match regardless of letter case, lines starting with ';' are comments, the first
// matching key wins. Texts and paths are UTF-8.
#include "platform/WinTypes.h"

namespace platform {

// The value read as a decimal integer: leading blanks, an optional sign, then digits up to the first
// non-digit (no digits: 0). A missing file, section or key, or a blank value, gives defaultValue.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Copies the value (blanks around it trimmed, one pair of surrounding quotes removed), or defaultValue when
// the file, section or key is missing, into buffer: at most size - 1 characters and a terminating zero.
// Returns the number of characters copied, without the terminating zero.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path);

}  // namespace platform
