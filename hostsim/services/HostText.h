#pragma once
// Texts into the fixed wide buffers of the host's records and out-parameters. Any thread.
#include <cstddef>
#include <cwchar>
#include <string>

namespace hostsim {

// Copies text into a buffer of units wide characters, cut to fit and always NUL-terminated; null: nothing.
inline void CopyText(wchar_t* out, std::size_t units, const std::wstring& text) {
    if (out == nullptr || units == 0) {
        return;
    }
    std::size_t n = text.size() < units - 1 ? text.size() : units - 1;
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

}  // namespace hostsim
