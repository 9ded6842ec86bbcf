/*
 * Writes a message box's caption and text as debugger output and returns at once without waiting
 * for a user; the wide overload converts to UTF-8 and forwards to the narrow one.
 */
#include "platform/MessageBox.h"

#include <cwchar>
#include <string>

#include "platform/CodePage.h"
#include "platform/DebugOutput.h"

namespace platform {

int MessageBox(const char* text, const char* caption, unsigned /*type*/) {
    // A null or empty caption drops the ": " separator too.
    std::string line = caption != nullptr && caption[0] != '\0' ? std::string(caption) + ": " : std::string();
    line += text != nullptr ? text : "";
    OutputDebugString(line.c_str());
    return IDOK;
}

int MessageBox(const wchar_t* text, const wchar_t* caption, unsigned type) {
    std::string narrowText;
    std::string narrowCaption;
    if (text != nullptr) WideToCodePage(CP_UTF8, text, std::wcslen(text), narrowText);
    if (caption != nullptr) WideToCodePage(CP_UTF8, caption, std::wcslen(caption), narrowCaption);
    return MessageBox(narrowText.c_str(), narrowCaption.c_str(), type);
}

}  // namespace platform
