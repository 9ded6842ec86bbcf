// What the generator reads of the code: every row of both protocol tables with its codec, the host result
// texts and the numbers the prose names.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "selvane/quote/QuoteProtocols.h"
#include "selvane/trade/TradeProtocols.h"
#include "tools/protocol-doc/CodeFacts.h"

namespace {

// Scans the table in order and returns the address of the first entry with that number, or null
// when there is none. The pointer refers into the facts passed in, so it must not outlive them;
// the tests keep their CodeFacts in a local for that reason.
const ServedProtocol* Find(const CodeFacts& facts, int number) {
    for (const ServedProtocol& served : facts.protocols)
        if (served.number == number) return &served;
    return nullptr;
}

// The expected list is the quote rows followed by the trade rows, and the comparison is
// order-sensitive. The pairs sort by number first and role second, so a quote row numbered above
// the first trade row would fail the sort check even if both lists agreed.
TEST(CodeFactsTest, EveryTableRowIsReadInAscendingOrder) {
    const CodeFacts facts = ReadCodeFacts();
    std::vector<std::pair<int, ProtocolRole>> expected;
    for (const ProtocolRow& row : QuoteProtocols::kRows) expected.emplace_back(row.protocol, row.role);
    for (const ProtocolRow& row : TradeProtocols::kRows) expected.emplace_back(row.protocol, row.role);
    std::vector<std::pair<int, ProtocolRole>> read;
    for (const ServedProtocol& served : facts.protocols) read.emplace_back(served.number, served.role);
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
}

TEST(CodeFactsTest, RowsNameTheirCodecAndItsTables) {
    const CodeFacts facts = ReadCodeFacts();
    const ServedProtocol* hk = Find(facts, 6003);
    const ServedProtocol* us = Find(facts, 7003);
    ASSERT_NE(hk, nullptr);
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(hk->codec, "CProtoPlaceOrder");
    EXPECT_EQ(us->codec, hk->codec);
    EXPECT_TRUE(hk->message.errorsCarryBody);
    ASSERT_FALSE(hk->message.request.empty());
    EXPECT_EQ(hk->message.request.front().key, "EnvType");
}

// The size check guards index 10, which needs at least eleven entries. Result is text while
// errCode is a number.
TEST(CodeFactsTest, HostResultsCarryTheirCodesAndTexts) {
    const CodeFacts facts = ReadCodeFacts();
    ASSERT_GE(facts.hostResults.size(), 11u);
    EXPECT_EQ(facts.hostResults[10].result, "10");
    EXPECT_EQ(facts.hostResults[10].errCode, 504);
    EXPECT_EQ(facts.hostResults[10].errDesc, "当前请求不允许");
    EXPECT_TRUE(facts.errorTexts.contains("当前请求不允许"));
    EXPECT_TRUE(facts.errorTexts.contains("参数错误，仿真交易不支持LocalID!"));
}

// Values are plain text without a unit, since the key's suffix carries it: a limit of 6.2 seconds
// under a key ending in -ms must read 6200. A missing key makes at() throw, which fails the test.
TEST(CodeFactsTest, NumbersAreWrittenInTheUnitsTheirNamesSay) {
    const CodeFacts facts = ReadCodeFacts();
    EXPECT_EQ(facts.numbers.at("quote.timeout-s"), "10");
    EXPECT_EQ(facts.numbers.at("trade.timeout-s"), "8");
    EXPECT_EQ(facts.numbers.at("cvt.give-up-ms"), "6200");
    EXPECT_EQ(facts.numbers.at("line.max-mib"), "16");
}

}  // namespace
