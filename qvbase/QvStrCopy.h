#pragma once

namespace Qv {

// Copies at most bound - 1 characters of source and a terminator into destination, so that no more than bound
// characters are written. A bound below 1 or a null destination writes nothing; a null source gives an empty
// text. Returns the number of characters copied, terminator not counted.
int StrCopy(char* destination, const char* source, int bound);
int StrCopy(wchar_t* destination, const wchar_t* source, int bound);

}  // namespace Qv
