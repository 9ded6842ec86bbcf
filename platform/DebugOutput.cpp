#include "platform/DebugOutput.h"

#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/CodePage.h"
#include "platform/FileWrite.h"

namespace platform {
namespace {

// One write call per line, so that lines of several threads do not mix.
void WriteLine(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += '\n';
    WriteAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void OutputDebugString(const char* text) {
    WriteLine(text != nullptr ? text : "");
}

void OutputDebugString(const wchar_t* text) {
    std::string utf8;
    if (text != nullptr) WideToCodePage(CP_UTF8, text, std::wcslen(text), utf8);
    WriteLine(std::move(utf8));
}

}  // namespace platform
