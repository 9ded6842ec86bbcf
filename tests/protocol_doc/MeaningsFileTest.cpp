// The meanings file's line format: what each directive makes of the lines after it, and the lines it
// refuses with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/protocol-doc/MeaningsFile.h"

namespace {

constexpr char kProtocolText[] =
    "@@ a comment\n"
    "@chapter Quotes\n"
    "Intro text.\n"
    "@protocol 1001 Basic price\n"
    "The prose.\n"
    "@request\n"
    "Market | - | Market number\n"
    "  of the stock.\n"
    "StockCode | text | Code.\n"
    "@reply\n"
    "GearArr[].BuyPrice | thousandths | Bid.\n"
    "@errors\n"
    "402 | \"找不到股票！\" | Unknown\n"
    "  stock.\n"
    "@example\n"
    "```\n"
    "  kept as it is\n"
    "```\n"
    "@protocol 7003 US order\n"
    "@same 6003\n"
    "@no-reply\n"
    "@common\n"
    "Cookie | - | Echoed.\n";

// The @@ comment and the @common table make no part, so the text yields four: the chapter, its
// text and the two protocols.
TEST(MeaningsFileTest, DirectivesMakePartsInDocumentOrder) {
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings(kProtocolText, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(meanings.parts.size(), 4u);
    EXPECT_EQ(meanings.parts[0].kind, DocPartKind::Chapter);
    EXPECT_EQ(meanings.parts[0].title, "Quotes");
    EXPECT_EQ(meanings.parts[1].kind, DocPartKind::Text);
    EXPECT_EQ(meanings.parts[1].text, "Intro text.\n");
    EXPECT_EQ(meanings.parts[2].kind, DocPartKind::Protocol);
    // A protocol part holds an index into meanings.protocols, not a protocol number: 1 selects the
    // second section, 7003.
    EXPECT_EQ(meanings.parts[3].protocol, 1u);
}

TEST(MeaningsFileTest, AProtocolKeepsItsProseFieldsErrorsAndExample) {
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings(kProtocolText, problems);
    ASSERT_EQ(meanings.protocols.size(), 2u);
    const ProtocolMeanings& basic = meanings.protocols[0];
    EXPECT_EQ(basic.number, 1001);
    EXPECT_EQ(basic.title, "Basic price");
    // The section remembers the line of its @protocol directive, which is where problems about the
    // section as a whole can point.
    EXPECT_EQ(basic.line, 4);
    EXPECT_EQ(basic.prose, "The prose.\n");
    EXPECT_TRUE(basic.hasRequest);
    EXPECT_TRUE(basic.hasReply);
    ASSERT_EQ(basic.request.count("Market"), 1u);
    // The continuation line is joined with a single space in place of its line break and
    // indentation.
    EXPECT_EQ(basic.request.at("Market").meaning, "Market number of the stock.");
    // A dash in the unit column means no unit and is stored as an empty string.
    EXPECT_EQ(basic.request.at("Market").unit, "");
    EXPECT_EQ(basic.request.at("Market").line, 7);
    EXPECT_EQ(basic.request.at("StockCode").unit, "text");
    EXPECT_EQ(basic.reply.at("GearArr[].BuyPrice").unit, "thousandths");
    ASSERT_EQ(basic.errors.size(), 1u);
    EXPECT_EQ(basic.errors[0].code, "402");
    // An error text keeps its quotation marks, unlike a parser that would strip them as
    // delimiters.
    EXPECT_EQ(basic.errors[0].text, "\"找不到股票！\"");
    EXPECT_EQ(basic.errors[0].when, "Unknown stock.");
    EXPECT_EQ(basic.example, "```\n  kept as it is\n```\n");
}

// The parser stores the number after @same without resolving it: 6003 has no section in this text,
// and the other tests on the same text still expect no problems. Looking the section up is left to
// the merge.
TEST(MeaningsFileTest, SameNoReplyAndCommonAreKept) {
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings(kProtocolText, problems);
    ASSERT_EQ(meanings.protocols.size(), 2u);
    EXPECT_EQ(meanings.protocols[1].same, 6003);
    EXPECT_TRUE(meanings.protocols[1].noReply);
    EXPECT_FALSE(meanings.protocols[1].hasRequest);
    ASSERT_EQ(meanings.common.count("Cookie"), 1u);
    EXPECT_EQ(meanings.common.at("Cookie").meaning, "Echoed.");
}

// Field lines after a header directive go to requestHead or replyHead and need no protocol section
// around them. The directive also makes a part, which fixes where the table stands in the
// document; @host-results makes one without taking any lines here.
TEST(MeaningsFileTest, HeaderTablesTakeFieldLines) {
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings(
        "@request-header\nVersion | - | Echoed.\n@reply-header\nErrCode | - | 0.\n@host-results\n", problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(meanings.parts.size(), 3u);
    EXPECT_EQ(meanings.parts[0].kind, DocPartKind::RequestHeader);
    EXPECT_EQ(meanings.parts[1].kind, DocPartKind::ReplyHeader);
    EXPECT_EQ(meanings.parts[2].kind, DocPartKind::HostResults);
    EXPECT_EQ(meanings.requestHead.count("Version"), 1u);
    EXPECT_EQ(meanings.replyHead.count("ErrCode"), 1u);
}

// One faulty text and the single message it must give; name becomes the test's suffix, so it may
// hold only characters GoogleTest accepts there.
struct BadLineCase {
    const char* name;
    const char* text;
    const char* problem;
};

class MeaningsFileBadLineTest : public testing::TestWithParam<BadLineCase> {};

// Compares the whole list, so a faulty line must give exactly one problem. A parser that reported
// the line and then complained again about its consequences would fail.
TEST_P(MeaningsFileBadLineTest, IsNamedWithItsLine) {
    std::vector<std::string> problems;
    ParseMeanings(GetParam().text, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{GetParam().problem}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MeaningsFileBadLineTest,
    testing::Values(BadLineCase{"AFieldLineOfTwoColumns", "@protocol 1 P\n@request\nMarket | market\n",
                                "line 3: a field line is PATH | UNIT | MEANING"},
                    BadLineCase{"AFieldLineWithoutMeaning", "@protocol 1 P\n@reply\nMarket | - |\n",
                                "line 3: a field line is PATH | UNIT | MEANING"},
                    BadLineCase{"AFieldGivenTwice", "@protocol 1 P\n@request\nA | - | x\nA | - | y\n",
                                "line 4: a second line for A"},
                    BadLineCase{"AnErrorLineOfTwoColumns", "@protocol 1 P\n@errors\n402 | text\n",
                                "line 3: an error line is CODE | TEXT | WHEN"},
                    BadLineCase{"AnUnknownDirective", "@protocol 1 P\n@replies\n",
                                "line 2: unknown directive @replies"},
                    BadLineCase{"ARequestOutsideAProtocol", "@chapter C\n@request\n",
                                "line 2: @request outside a protocol, or an unknown directive"},
                    BadLineCase{"AProtocolWithoutNumber", "@protocol Basic price\n",
                                "line 1: @protocol needs a number and a title"},
                    BadLineCase{"AProtocolWithoutTitle", "@protocol 1001\n",
                                "line 1: @protocol needs a number and a title"},
                    BadLineCase{"SameWithoutNumber", "@protocol 1 P\n@same six\n",
                                "line 2: @same needs a protocol number"},
                    BadLineCase{"AChapterWithoutTitle", "@chapter\n", "line 1: @chapter needs a title"},
                    BadLineCase{"TextBeforeAnyDirective", "stray\n", "line 1: text outside any directive"}),
    [](const testing::TestParamInfo<BadLineCase>& info) { return info.param.name; });

// The third line holds only a carriage return and must count as blank, not as a malformed field.
// The meaning must be "x" without the return that ends its line.
TEST(MeaningsFileTest, BlankLinesAndCarriageReturnsAreNoFields) {
    std::vector<std::string> problems;
    const Meanings meanings = ParseMeanings("@protocol 1 P\r\n@request\r\n\r\nA | - | x\r\n", problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(meanings.protocols.size(), 1u);
    EXPECT_EQ(meanings.protocols[0].request.size(), 1u);
    EXPECT_EQ(meanings.protocols[0].request.at("A").meaning, "x");
}

}  // namespace
