// The merge of code facts and meanings on a made-up protocol table: the rows in reading and writing order,
// the meanings taken from their three places, and every disagreement reported as a problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/protocol-doc/MeaningsFile.h"
#include "tools/protocol-doc/ReferenceWriter.h"

namespace {

// With the defaults a request field is listed as required and a reply field as always present. A
// nonzero select ties a reply field to that NeedKLData value.
ProtoFieldInfo Scalar(const char* key, std::int32_t type, bool optional = false, int select = 0) {
    ProtoFieldInfo row;
    row.key = key;
    row.type = type;
    row.optional = optional;
    row.select = select;
    return row;
}

// Builds on Scalar, so an array is required and unconditional. The items are rows of their own,
// which the writer lists under a path such as Stocks[].Code.
ProtoFieldInfo Array(const char* key, ProtoFieldInfoList items) {
    ProtoFieldInfo row = Scalar(key, FLD_ARRAY);
    row.elementType = FLD_OBJECT;
    row.items = std::move(items);
    return row;
}

// 1001 reads Zone, a Stock array, then Code (flat: the array after the plain fields); its reply has a Time
// chosen by NeedKLData. 1030 is a push with one field; 2002 shares 1001's codec.
CodeFacts Facts(ProtoEngine engine = ProtoEngine::Flat) {
    CodeFacts facts;
    ServedProtocol request;
    request.number = 1001;
    request.codec = "CProtoMade";
    request.message.engine = engine;
    // Ties the error body to the engine so that the two variants differ in the sentence about
    // error replies as well as in field order.
    request.message.errorsCarryBody = engine == ProtoEngine::Generic;
    // Code is placed after the array on purpose: a flat listing must move it ahead of Stocks,
    // while a generic listing must leave it behind. Code also occurs inside Stocks, so the two can
    // be told apart only by their full path.
    request.message.request = {Scalar("Zone", FLD_INT32), Array("Stocks", {Scalar("Code", FLD_STRING)}),
                               Scalar("Code", FLD_STRING, true)};
    // The keys are deliberately in reverse alphabetical order, so a writer that kept table order
    // instead of sorting replies would be noticed.
    request.message.reply = {Scalar("Zone", FLD_INT32), Scalar("Time", FLD_WSTRING, false, 1),
                             Scalar("Amount", FLD_INT64)};
    ServedProtocol push;
    push.number = 1030;
    push.role = ProtocolRole::Push;
    push.codec = "CProtoPushed";
    push.message.reply = {Scalar("Zone", FLD_INT32)};
    // Copied only after request is complete, so the twin has the same codec, fields and engine and
    // differs in its number alone. Fields added to request below this line would not reach it.
    ServedProtocol twin = request;
    twin.number = 2002;
    facts.protocols = {request, push, twin};
    facts.requestHead = {Scalar("Version", FLD_INT32)};
    facts.replyHead = {Scalar("ErrCode", FLD_INT64)};
    facts.errorTexts = {"参数错误！"};
    facts.numbers = {{"quote.timeout-s", "10"}};
    return facts;
}

constexpr char kGoodMeanings[] =
    "@protocol 1001 Made\n"
    "Waits {{quote.timeout-s}} s.\n"
    "@request\n"
    "Code | - | The code.\n"
    "Stocks | - | The stocks.\n"
    "Stocks[].Code | - | A stock's code.\n"
    "@reply\n"
    "Time | - | The time.\n"
    "Amount | thousandths | The amount.\n"
    "@errors\n"
    "404 | \"参数错误！\" | Bad.\n"
    "@protocol 1030 Pushed\n"
    "@reply\n"
    "@protocol 2002 Twin\n"
    "@same 1001\n"
    "@request\n"
    "Code | - | The twin's code.\n"
    "@reply\n"
    "@common\n"
    "Zone | - | The zone.\n";

struct Written {
    std::string text;
    std::vector<std::string> problems;
};

// Parser and writer append to the same list, parser first, so a test sees the problems of both
// stages in that order. An expected empty list therefore also proves that the text itself parsed
// cleanly.
Written Write(const std::string& meaningsText, const CodeFacts& facts = Facts()) {
    Written written;
    const Meanings meanings = ParseMeanings(meaningsText, written.problems);
    written.text = WriteReference(meanings, facts, written.problems);
    return written;
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Compares with an empty list instead of testing for emptiness, so a failure prints the problems
// found. The baseline has no header tables, so leaving them out is not a problem in itself.
TEST(ReferenceWriterTest, AgreeingMeaningsMakeNoProblem) {
    const Written written = Write(kGoodMeanings);
    EXPECT_EQ(written.problems, std::vector<std::string>{});
}

// The table order is Zone, Stocks, Code, but the expected order is Zone, Code, Stocks,
// Stocks[].Code. The word "required" keeps the Zone search off the reply rows, which say "always",
// and the meaning in the Code search keeps it off the twin's row.
TEST(ReferenceWriterTest, FlatRequestsListThePlainFieldsBeforeTheArrays) {
    const std::string text = Write(kGoodMeanings).text;
    const std::size_t zone = text.find("| `Zone` | int32 as string | required |");
    const std::size_t code = text.find("| `Code` | string | optional |  | The code. |");
    const std::size_t stocks = text.find("| `Stocks` | array of objects | required |");
    const std::size_t item = text.find("| `Stocks[].Code` | string | required |  | A stock's code. |");
    ASSERT_NE(zone, std::string::npos);
    ASSERT_NE(code, std::string::npos);
    ASSERT_NE(stocks, std::string::npos);
    ASSERT_NE(item, std::string::npos);
    EXPECT_LT(zone, code);
    EXPECT_LT(code, stocks);
    EXPECT_LT(stocks, item);
}

// The same table under the other engine keeps Stocks ahead of the plain Code field. Searching for
// "optional" matters here, because the Code inside Stocks is required.
TEST(ReferenceWriterTest, GenericRequestsListTheRowsInTableOrder) {
    const std::string text = Write(kGoodMeanings, Facts(ProtoEngine::Generic)).text;
    const std::size_t stocks = text.find("| `Stocks` |");
    const std::size_t code = text.find("| `Code` | string | optional |");
    ASSERT_NE(stocks, std::string::npos);
    ASSERT_NE(code, std::string::npos);
    EXPECT_LT(stocks, code);
    EXPECT_TRUE(Holds(text, "generic engine; an error reply carries `RetData` too"));
}

// Expects Amount, Time, Zone although the table has them the other way round. The three rows also
// cover the presence column: Time has select 1 and so reads "with NeedKLData 1", while the others
// read "always". Zone's meaning comes from @common, the other two from the protocol's own @reply.
TEST(ReferenceWriterTest, RepliesListTheKeysSortedAndTheChosenFields) {
    const std::string text = Write(kGoodMeanings).text;
    const std::size_t amount =
        text.find("| `Amount` | int64 as string | always | thousandths | The amount. |");
    const std::size_t time = text.find("| `Time` | string | with NeedKLData 1 |  | The time. |");
    const std::size_t zone = text.find("| `Zone` | int32 as string | always |  | The zone. |");
    ASSERT_NE(amount, std::string::npos);
    ASSERT_NE(time, std::string::npos);
    ASSERT_NE(zone, std::string::npos);
    EXPECT_LT(amount, time);
    EXPECT_LT(time, zone);
}

// Both searches start at the twin's heading; from the beginning of the text, the Amount row would
// be found in 1001's section and prove nothing. Code shows that the twin's own line wins over the
// one in 1001, and Amount that a field it leaves out is taken from there.
TEST(ReferenceWriterTest, SameTakesTheOtherProtocolsMeaningsAfterItsOwn) {
    const std::string text = Write(kGoodMeanings).text;
    const std::size_t twin = text.find("### 2002 Twin");
    ASSERT_NE(twin, std::string::npos);
    EXPECT_NE(text.find("| `Code` | string | optional |  | The twin's code. |", twin), std::string::npos);
    EXPECT_NE(text.find("| `Amount` | int64 as string | always | thousandths | The amount. |", twin),
              std::string::npos);
}

// The placeholder in the prose is replaced by the value from facts.numbers, giving 10. The codec
// sentence is built from the table alone: errorsCarryBody is false for the flat engine, hence "the
// header alone", and 2002 is named because it has the same codec.
TEST(ReferenceWriterTest, NumbersAndCodecsComeFromTheCode) {
    const std::string text = Write(kGoodMeanings).text;
    EXPECT_TRUE(Holds(text, "Waits 10 s."));
    EXPECT_TRUE(Holds(text,
                      "Codec `CProtoMade`, flat engine; an error reply is the header alone; the same "
                      "codec serves 2002."));
    EXPECT_TRUE(Holds(text, "| 404 | \"参数错误！\" | Bad. |"));
}

// One edit to the baseline and the complete list of problems it must cause, in order. An empty
// replacement deletes the passage.
struct ProblemCase {
    const char* name;
    std::string from;  // replaced in kGoodMeanings
    std::string to;
    std::vector<std::string> problems;
};

class ReferenceWriterProblemTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(ReferenceWriterProblemTest, IsReported) {
    std::string meanings = kGoodMeanings;
    const ProblemCase& c = GetParam();
    // Only the first occurrence is replaced, so a passage must be long enough to hit the intended
    // place. The assertion stops a case whose passage no longer occurs in the baseline, which
    // would otherwise fail in replace with a less helpful error.
    const std::size_t at = meanings.find(c.from);
    ASSERT_NE(at, std::string::npos);
    meanings.replace(at, c.from.size(), c.to);
    const Written written = Write(meanings);
    EXPECT_EQ(written.problems, c.problems);
}

INSTANTIATE_TEST_SUITE_P(Disagreements, ReferenceWriterProblemTest,
                         testing::Values(
                             // 2002 takes its meanings from 1001, so what 1001 lacks it lacks too.
                             ProblemCase{"AFieldWithoutMeaning",
                                         "Amount | thousandths | The amount.\n",
                                         "",
                                         {"line 1: protocol 1001 reply: no meaning for Amount",
                                          "line 13: protocol 2002 reply: no meaning for Amount"}},
                             ProblemCase{"AMeaningForAFieldTheCodeLacks",
                                         "Amount | thousandths | The amount.\n",
                                         "Amount | thousandths | The amount.\nVolume | shares | Gone.\n",
                                         {"line 10: protocol 1001 reply has no field Volume"}},
                             ProblemCase{"AnItemFieldWithoutMeaning",
                                         "Stocks[].Code | - | A stock's code.\n",
                                         "",
                                         {"line 1: protocol 1001 request: no meaning for Stocks[].Code",
                                          "line 13: protocol 2002 request: no meaning for Stocks[].Code"}},
                             ProblemCase{"AProtocolTheTablesLack",
                                         "@protocol 1030 Pushed\n@reply\n",
                                         "@protocol 1030 Pushed\n@reply\n@protocol 1040 Gone\n",
                                         {"line 14: protocol 1040 is in no protocol table"}},
                             ProblemCase{"AProtocolWithoutSection",
                                         "@protocol 1030 Pushed\n@reply\n",
                                         "",
                                         {"protocol 1030 (CProtoPushed) has no @protocol section"}},
                             ProblemCase{"AProtocolDescribedTwice",
                                         "@protocol 1030 Pushed\n@reply\n",
                                         "@protocol 1030 Pushed\n@reply\n@protocol 1030 Again\n@reply\n",
                                         {"line 14: protocol 1030 is described twice"}},
                             ProblemCase{"ACommonMeaningNoFieldUses",
                                         "Zone | - | The zone.\n",
                                         "Zone | - | The zone.\nLot | - | x\n",
                                         {"line 21: the common meaning of Lot is used by no field"}},
                             ProblemCase{"AnErrorTextThePluginNeverSends",
                                         "\"参数错误！\"",
                                         "\"参数错误\"",
                                         {"line 11: the plug-in sends no error text \"参数错误\""}},
                             ProblemCase{"ANumberTheCodeDoesNotName",
                                         "{{quote.timeout-s}}",
                                         "{{quote.time-out}}",
                                         {"line 1: the code names no number quote.time-out"}},
                             ProblemCase{"ARequestTableForAPush",
                                         "@protocol 1030 Pushed\n@reply\n",
                                         "@protocol 1030 Pushed\n@request\n@reply\n",
                                         {"line 12: a push is never read: no @request"}},
                             ProblemCase{"ARequestWithoutReplyTable",
                                         "@reply\nTime | - | The time.\nAmount | thousandths | The amount.\n",
                                         "",
                                         {"line 1: protocol 1001 has no @reply",
                                          "line 11: protocol 2002 reply: no meaning for Amount",
                                          "line 11: protocol 2002 reply: no meaning for Time"}},
                             ProblemCase{"SameNamingAProtocolWithoutSection",
                                         "@same 1001",
                                         "@same 1002",
                                         {"line 14: @same names protocol 1002, which has no section",
                                          "line 14: protocol 2002 request: no meaning for Stocks",
                                          "line 14: protocol 2002 request: no meaning for Stocks[].Code",
                                          "line 14: protocol 2002 reply: no meaning for Amount",
                                          "line 14: protocol 2002 reply: no meaning for Time"}}),
                         [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

TEST(ReferenceWriterTest, HeaderTablesNeedExactlyTheHeadersFields) {
    const Written written = Write(std::string(kGoodMeanings) +
                                  "@request-header\nVersion | - | Echoed.\n@reply-header\nSpare | - | x\n");
    EXPECT_EQ(written.problems, (std::vector<std::string>{"line 23: no meaning for the header field ErrCode",
                                                          "line 24: the header has no field Spare"}));
    EXPECT_TRUE(Holds(written.text, "| `Version` | int32 as string | required |  | Echoed. |"));
}

// The chapter is put in front of the baseline so that the protocols fall under it and are indented
// one step in the list. A link target is the heading in lower case with hyphens for spaces, so
// "1001 Made" becomes 1001-made.
TEST(ReferenceWriterTest, ContentsLinkEveryChapterAndProtocol) {
    const std::string text = Write("@contents\n@chapter Quote requests\n" + std::string(kGoodMeanings)).text;
    EXPECT_TRUE(Holds(text, "- [Quote requests](#quote-requests)\n  - [1001 Made](#1001-made)\n"));
    EXPECT_TRUE(Holds(text, "  - [2002 Twin](#2002-twin)\n"));
}

}  // namespace
