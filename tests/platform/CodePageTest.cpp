/*
 * Converts text between wide strings and GBK or UTF-8 through platform::WideToCodePage and
 * CodePageToWide. Both take a pointer and a length and write into a string the caller passes. Text
 * that can't be converted is replaced and the call still succeeds, while an unknown code page
 * makes it fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

namespace {

TEST(CodePageTest, GbkRoundTrip) {
    const std::wstring text = L"history 数据目录 = D:\\历史数据";
    std::string gbk;
    ASSERT_TRUE(platform::WideToCodePage(platform::CP_GBK, text.data(), text.size(), gbk));
    // "数" is 0xCA 0xFD in GBK.
    EXPECT_NE(gbk.find("\xCA\xFD"), std::string::npos);
    std::wstring back;
    ASSERT_TRUE(platform::CodePageToWide(platform::CP_GBK, gbk.data(), gbk.size(), back));
    EXPECT_EQ(back, text);
}

TEST(CodePageTest, InvalidGbkBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {std::string("a\xCA", 2), L"a\xFFFD"},  // lead byte cut off at the end
        {std::string("\xFF"
                     "b",
                     2),
         L"\xFFFD"
         L"b"},  // never a GBK byte
        {std::string("\xCA\xFD\xFFx", 4),
         L"数\xFFFD"
         L"x"},
        {std::string("\x80", 1), L"\x20AC"},                 // code page 936 has the euro sign here
        {std::string("z\0y", 3), std::wstring(L"z\0y", 3)},  // a zero byte is data
        {std::string(), L""},
    };
    for (const Case& c : cases) {
        // Starts with old text, so a conversion that appended to the output or left it alone would
        // show, even for the empty input.
        std::wstring out = L"old";
        EXPECT_TRUE(platform::CodePageToWide(platform::CP_GBK, c.bytes.data(), c.bytes.size(), out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CodePageTest, ReadsNoFurtherThanTheGivenLength) {
    // The third byte is the lead byte of a second character. With a length of 3 it counts as cut
    // off; reading one byte further would give "数数".
    const char bytes[] = "\xCA\xFD\xCA\xFD";
    std::wstring out;
    ASSERT_TRUE(platform::CodePageToWide(platform::CP_GBK, bytes, 3, out));
    EXPECT_EQ(out, L"数\xFFFD");
}

TEST(CodePageTest, UnmappableAndInvalidWideCharacters) {
    const std::wstring text =
        L"a\x0E01"
        L"b\xD800"
        L"c";  // a Thai letter and a lone surrogate
    std::string gbk;
    ASSERT_TRUE(platform::WideToCodePage(platform::CP_GBK, text.data(), text.size(), gbk));
    // Each character that GBK can't hold becomes one question mark, and the text after it is kept.
    EXPECT_EQ(gbk, "a?b?c");
}

TEST(CodePageTest, Utf8AndUnknownCodePages) {
    std::string utf8;
    ASSERT_TRUE(platform::WideToCodePage(platform::CP_UTF8, L"é", 1, utf8));
    EXPECT_EQ(utf8, "\xC3\xA9");
    std::wstring wide = L"x";
    // The failed call also clears the output, so the earlier "x" is gone.
    EXPECT_FALSE(platform::CodePageToWide(12345, "a", 1, wide));
    EXPECT_TRUE(wide.empty());
    // A null pointer reads as empty text, even with a length of 5.
    EXPECT_TRUE(platform::CodePageToWide(platform::CP_GBK, nullptr, 5, wide));
    EXPECT_TRUE(wide.empty());
}

}  // namespace
