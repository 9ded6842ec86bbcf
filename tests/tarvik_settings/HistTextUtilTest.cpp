/*
 * Checks the text helpers at their edges: how a file's first byte decides its encoding, and how
 * text too long for its limit is cut. The cuts happen silently, so the cases compare the exact
 * text that remains.
 */
#include <gtest/gtest.h>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

TEST(HistTextUtilTest, ReadTextFileAutoPicksTheEncodingByTheFirstByte) {
    TarvikTestEnv env;
    // A first byte of 0xEF selects UTF-8, anything else code page 936. Unmarked UTF-8 is therefore
    // misread: E6 B7 becomes one character and the leftover B1 becomes U+FFFD.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"full byte-order mark skipped", "\xEF\xBB\xBFk=\xE6\xB7\xB1", L"k=深"},
        {"0xEF without the full mark is UTF-8", "\xEF\xBB", L"\uFFFD"},
        {"code page 936", "k=\xC9\xEE\xDB\xDA", L"k=深圳"},
        {"a UTF-8 text without the mark reads as code page 936", "\xE6\xB7\xB1", L"娣\uFFFD"},
        {"empty", "", L""},
    };
    const std::string path = env.Root() + "/text.ini";
    for (const auto& c : cases) {
        WriteFileBytes(path, c.bytes);
        // Old content shows that the output is replaced, also by an empty file and, further down,
        // by a failed read.
        std::wstring text = L"stale";
        EXPECT_TRUE(ReadTextFileAuto(TarvikTestEnv::Widen(path), text)) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
    std::wstring text = L"stale";
    EXPECT_FALSE(ReadTextFileAuto(TarvikTestEnv::Widen(env.Root() + "/missing.ini"), text));
    EXPECT_EQ(text, L"");
}

TEST(HistTextUtilTest, CutNeverSplitsAUtf8Character) {
    // The limit counts bytes. With a limit of 3, "a" and two of the next character's three bytes
    // would fit, so the cut moves back to 1 byte. Stray continuation bytes have no start to move
    // back to and are cut at the limit itself.
    const struct {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"abcdef", 10, "abcdef"},
        {"abcdef", 3, "abc"},
        {"a\xE6\x95\xB0"
         "b",
         3, "a"},  // the 3-byte character would be split
        {"a\xE6\x95\xB0"
         "b",
         4, "a\xE6\x95\xB0"},  // ends right after it
        {"\xF0\x9F\x98\x80x", 2, ""},
        {std::string(10, '\x80'), 4, std::string(4, '\x80')},  // no character to protect
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        CutUtf8Text(text, c.max);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.max;
    }
}

TEST(HistTextUtilTest, FixedBuffersCutTheirText) {
    wchar_t shortText[32];
    FormatShortText(shortText, L"_%ls_%d.db", L"min1", 779);
    EXPECT_STREQ(shortText, L"_min1_779.db");
    // One of the 32 places is kept for the terminator, so 31 characters remain of 40. The 64-byte
    // buffer below keeps 63 in the same way.
    FormatShortText(shortText, L"%ls", std::wstring(40, L'w').c_str());
    EXPECT_EQ(std::wstring(shortText), std::wstring(31, L'w'));

    char text64[64];
    FormatText64(text64, "%d%02d%02d", 2026, 1, 5);
    EXPECT_STREQ(text64, "20260105");
    FormatText64(text64, "%s", std::string(100, 'n').c_str());
    EXPECT_EQ(std::string(text64), std::string(63, 'n'));
}

}  // namespace
