/*
 * Checks the conversion between UTF-8 and wide text in both directions. Valid text must survive a
 * round trip, while malformed input is replaced by U+FFFD and never rejected. Further tests look
 * at where reading stops, at null input, and at long and short texts converted one after another.
 * The expected values rely on a 32-bit wchar_t, as on Linux.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/Utf8.h"

namespace {

TEST(Utf8Test, RoundTripsEveryEncodedLength) {
    const std::wstring texts[] = {
        L"Success!", L"请求遇到未知错误", L"\x00E9\x07FF\x0800\xFFFF",
        L"\U0001F600 \U00010000\U0010FFFF",  // four-byte characters are one wide unit each
    };
    for (const std::wstring& text : texts) {
        std::string utf8 = WideToUtf8(text.c_str());
        std::wstring back = Utf8ToWide(utf8.c_str());
        EXPECT_EQ(back, text);
    }
    std::string utf8 = WideToUtf8(L"\U0001F600");
    EXPECT_EQ(utf8, "\xF0\x9F\x98\x80");
}

// A sequence cut short yields one replacement for the bytes that were valid so far, so E4 BD gives
// one. Bytes that can never start or continue a valid sequence yield one each, so C0 AF gives two.
TEST(Utf8Test, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::wstring expected;
    } cases[] = {
        {"a\x80"
         "b",
         L"a\xFFFD"
         L"b"},                                             // lone continuation byte
        {"\xC0\xAF", L"\xFFFD\xFFFD"},                      // overlong '/'
        {"\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xF5\xFF", L"\xFFFD\xFFFD"},
        {"\xE4\xBD"
         "x",
         L"\xFFFD"
         L"x"},                       // truncated, then a new character
        {"\xF0\x9F\x98", L"\xFFFD"},  // truncated at the very end
        {"ok\xE4", L"ok\xFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::wstring out = L"old";
        out = Utf8ToWide(c.bytes);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Utf8Test, StopsAtTheFirstZeroByteAndHandlesNull) {
    std::wstring out = L"old";
    out = Utf8ToWide("ab\0cd");
    EXPECT_EQ(out, L"ab");
    out = Utf8ToWide(nullptr);
    EXPECT_EQ(out, L"");
    std::string narrow = "old";
    narrow = WideToUtf8(nullptr);
    EXPECT_EQ(narrow, "");
    narrow = "old";
    narrow = WideToUtf8(L"");
    EXPECT_EQ(narrow, "");
}

TEST(Utf8Test, TruncatedSequenceAtTheEndOfAPageReadsNoFurther) {
    // The last bytes of a readable page followed by an unreadable one: any read past the text faults.
    long page = sysconf(_SC_PAGESIZE);
    // Two pages are mapped together so that the second, once made unreadable, directly follows the
    // text.
    auto* pages = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    // The four bytes end exactly at the page border, with the terminator last. F0 announces a
    // four-byte character, so a decoder that trusted it would read across the border.
    char* text = pages + page - 4;
    std::memcpy(text, "a\xF0\x9F\0", 4);
    std::wstring out = Utf8ToWide(text);
    EXPECT_EQ(out, L"a\xFFFD");
    munmap(pages, 2 * page);
}

TEST(Utf8Test, InvalidWideCharactersBecomeReplacementCharacters) {
    std::wstring text = L"a";
    // A lone surrogate and a value above U+10FFFF have no UTF-8 form; each becomes EF BF BD, which
    // is U+FFFD.
    text += static_cast<wchar_t>(0xD800);
    text += static_cast<wchar_t>(0x110000);
    std::string out = WideToUtf8(text.c_str());
    EXPECT_EQ(out, "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, LongTextsGrowTheSharedBuffer) {
    // The lengths surround 512, and 20 follows 5000 so that remains of the longer text would show.
    for (size_t length : {1u, 511u, 512u, 513u, 5000u, 20u}) {
        std::string utf8(length, 'x');
        utf8.back() = 'y';
        std::wstring out = Utf8ToWide(utf8.c_str());
        // This stops the test before back() is called on an empty string.
        ASSERT_EQ(out.size(), length);
        EXPECT_EQ(out.back(), L'y');
        EXPECT_EQ(out.find(L'\0'), std::wstring::npos);
    }
}

}  // namespace
