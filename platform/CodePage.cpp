/*
 * Converts text between a code page and wide characters by running it through iconv in chunks.
 * Both public functions clear the output, map the code page number to an iconv name, open a handle
 * for the one call and let ConvertAll do the work. No state outlives a call.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

const char* IconvName(unsigned codePage) {
    switch (codePage) {
        case CP_GBK:
            return "GBK";
        case CP_UTF8:
            return "UTF-8";
        default:
            return nullptr;
    }
}

// Owns one iconv descriptor and closes it on every way out; copying is deleted because two owners
// would close it twice.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (IsOpen()) iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open reports failure as the value -1, not as null.
    bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_handle; }

private:
    iconv_t m_handle;
};

// Runs the whole input through iconv; an input unit iconv refuses is skipped and replaced.
template <typename Out>
void ConvertAll(iconv_t cd, const char* input, std::size_t inputBytes, std::size_t unitBytes, Out& out,
                const Out& replacement) {
    using Unit = typename Out::value_type;
    // iconv's signature wants a non-const pointer, though it only advances the pointer and leaves
    // the input bytes alone.
    char* in = const_cast<char*>(input);
    std::size_t inLeft = inputBytes;
    Unit chunk[256];
    while (inLeft > 0) {
        char* to = reinterpret_cast<char*>(chunk);
        std::size_t toLeft = sizeof(chunk);
        std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
        // Saved at once, because the append below may allocate and change errno.
        int error = errno;
        out.append(chunk, static_cast<std::size_t>(to - reinterpret_cast<char*>(chunk)) / sizeof(Unit));
        // E2BIG only means the chunk is full: its text is already appended and in has moved on, so
        // the next round continues from there.
        if (done != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        out += replacement;
        // Only EILSEQ can be stepped over. A sequence cut off at the end of the input gets one
        // replacement and ends the loop. Example: UTF-8 bytes 41 FF 42 give A, U+FFFD, B.
        if (error != EILSEQ) break;
        std::size_t skip = unitBytes < inLeft ? unitBytes : inLeft;
        in += skip;
        inLeft -= skip;
    }
}

}  // namespace

bool CodePageToWide(unsigned codePage, const char* data, std::size_t n, std::wstring& out) {
    out.clear();
    const char* name = IconvName(codePage);
    if (name == nullptr) return false;
    IconvHandle cd("WCHAR_T", name);
    if (!cd.IsOpen()) return false;
    if (data != nullptr) ConvertAll(cd.Get(), data, n, 1, out, std::wstring(1, L'\xFFFD'));
    return true;
}

bool WideToCodePage(unsigned codePage, const wchar_t* text, std::size_t n, std::string& out) {
    out.clear();
    const char* name = IconvName(codePage);
    if (name == nullptr) return false;
    IconvHandle cd(name, "WCHAR_T");
    if (!cd.IsOpen()) return false;
    if (text != nullptr) {
        // iconv counts bytes, so n wide characters are scaled, and a refused character is skipped
        // by its full width.
        ConvertAll(cd.Get(), reinterpret_cast<const char*>(text), n * sizeof(wchar_t), sizeof(wchar_t), out,
                   std::string("?"));
    }
    return true;
}

}  // namespace platform
