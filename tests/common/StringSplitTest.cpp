/*
 * Checks that splitting wide text treats each delimiter character as a separator of its own and
 * drops empty pieces.
 */
#include <gtest/gtest.h>

#include "common/StringSplit.h"

namespace {

using Tokens = std::vector<std::wstring>;

TEST(StringSplitTest, Tokens) {
    struct Case {
        std::wstring text;
        std::wstring delimiters;
        Tokens expected;
    } cases[] = {
        {L",a,,b,", L",", {L"a", L"b"}},
        {L"a", L",", {L"a"}},
        {L",,,", L",", {}},
        {L"1;2 3;;4", L"; ", {L"1", L"2", L"3", L"4"}},
        {L"港股|美股", L"|", {L"港股", L"美股"}},
    };
    for (const Case& c : cases) {
        // The old entry must vanish: a split replaces the list, and even ",,," returns 1 while
        // leaving it empty.
        Tokens out = {L"stale"};
        EXPECT_EQ(SplitString(c.text, c.delimiters, out), 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(StringSplitTest, EmptyTextOrDelimitersLeaveOutAlone) {
    Tokens out = {L"kept"};
    EXPECT_EQ(SplitString(L"", L",", out), 0);
    EXPECT_EQ(SplitString(L"a,b", L"", out), 0);
    EXPECT_EQ(out, Tokens{L"kept"});
}

}  // namespace
