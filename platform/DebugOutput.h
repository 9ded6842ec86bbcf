#pragma once
// Debugger output: each call writes its text as one line to standard error.

namespace platform {

void OutputDebugString(const char* text);
void OutputDebugString(const wchar_t* text);

}  // namespace platform
