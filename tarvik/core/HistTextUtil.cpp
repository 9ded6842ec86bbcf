/*
 * Loads whole files as bytes and turns them into wide text, and offers small helpers for bounded
 * formatting, path conversion and cutting UTF-8. The three file readers share ReadWholeFile and
 * differ only in how they choose the decoding. Each clears its output before reading, so a failed
 * read never leaves old text behind.
 */
#include "tarvik/core/HistTextUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>

#include "common/Utf8.h"
#include "platform/CodePage.h"

namespace {

// Binary mode keeps CR LF pairs and other bytes as they are in the file. An empty file that opens
// counts as success with no bytes.
bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    std::ifstream file(HistPathToNarrow(path), std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// skip must not exceed the size of bytes; callers pass 3 only after HasUtf8Bom has confirmed that
// three bytes are there.
std::wstring Utf8BytesToWide(const std::string& bytes, size_t skip) {
    std::wstring text = Utf8ToWide(bytes.c_str() + skip);
    return text;
}

bool HasUtf8Bom(const std::string& bytes) {
    return bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

}  // namespace

bool ReadUtf8TextFile(const std::wstring& path, std::wstring& text) {
    text.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text = Utf8BytesToWide(bytes, HasUtf8Bom(bytes) ? 3 : 0);
    return true;
}

bool ReadAnsiTextFile(const std::wstring& path, std::wstring& text) {
    text.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text = GbkToWide(bytes);
    return true;
}

bool ReadTextFileAuto(const std::wstring& path, std::wstring& text) {
    text.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    // The first byte alone picks the decoding, while skipping needs the full mark: a file starting
    // EF BC 9A is read as UTF-8 from byte 0, one starting EF BB BF from byte 3. The cast matters
    // because a signed char holding 0xEF would compare as negative.
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xEF)
        text = Utf8BytesToWide(bytes, HasUtf8Bom(bytes) ? 3 : 0);
    else
        text = GbkToWide(bytes);
    return true;
}

std::wstring GbkToWide(const std::string& bytes) {
    std::wstring text;
    platform::CodePageToWide(platform::CP_GBK, bytes.data(), bytes.size(), text);
    return text;
}

// vswprintf reports text that does not fit as an error rather than a length, so the first and last
// elements are set to zero here to keep the buffer terminated in that case too.
void FormatShortText(wchar_t (&buffer)[32], const wchar_t* format, ...) {
    buffer[0] = L'\0';
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, 32, format, args);
    va_end(args);
    buffer[31] = L'\0';
}

void FormatText64(char (&buffer)[64], const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts by itself: at most 63 bytes of text and the terminating zero.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
}

std::string HistPathToNarrow(const std::wstring& path) {
    std::string narrow = WideToUtf8(path.c_str());
    return narrow;
}

void CutUtf8Text(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80. The byte looked
    // at is the first one to be dropped; if it is a continuation, the cut would split a character.
    auto isContinuation = [&](size_t pos) { return (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80; };
    // Step back over at most three continuation bytes so the cut lands on a character boundary.
    size_t end = maxBytes;
    while (end > 0 && end + 3 > maxBytes && isContinuation(end)) --end;
    // With bytes 61 E2 82 AC and maxBytes 3, end goes from 3 over 82 to E2 at 1, and only "a"
    // stays. If three steps back still find a continuation byte, the text is not valid UTF-8 and
    // is cut at maxBytes.
    text.resize(isContinuation(end) ? maxBytes : end);
}
