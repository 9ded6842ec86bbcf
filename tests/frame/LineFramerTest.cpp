/*
 * Feeds blocks of bytes to a CLineFramer as a socket would deliver them and checks which lines
 * come out. Feed gathers lines and overflow reports in a Framed, which keeps growing over several
 * calls, so a test can split a line over blocks and compare the whole result at the end. The
 * framer holds an unfinished line per socket number; the tests cover joining, separation, dropping
 * and the length limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selvane/frame/LineFramer.h"

namespace {

struct Framed {
    std::vector<std::string> lines;
    int overflows = 0;
};

// The line is copied with its length n, so the result does not rely on a terminating zero or on
// the framer's buffer after the callback.
void Feed(CLineFramer& framer, SOCKET s, const std::string& bytes, Framed& out) {
    framer.Frame(
        s, bytes.data(), bytes.size(),
        [&](const char* line, std::size_t n) { out.lines.emplace_back(line, n); }, [&] { ++out.overflows; });
}

const std::string kRequest = R"({"Protocol":"5000","Version":"1"})";

struct FramingCase {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> expected;
};
// Makes gtest print the name of a failing case instead of its raw bytes.
void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class FramingTable : public testing::TestWithParam<FramingCase> {};

TEST_P(FramingTable, LinesComeOutAsExpected) {
    CLineFramer framer;
    Framed out;
    // All blocks go to one framer under one socket number, so a piece left by one block is
    // continued by the next.
    for (const std::string& block : GetParam().blocks) Feed(framer, 7, block, out);
    EXPECT_EQ(out.lines, GetParam().expected);
    EXPECT_EQ(out.overflows, 0);
}

// Lines under ten bytes are dropped, judged on the joined line: "12345" and "67890" are short
// alone but give a line of ten. CR and LF each end a line, and runs of them yield no empty lines.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FramingTable,
    testing::Values(
        FramingCase{"OneWithCrLf", {kRequest + "\r\n"}, {kRequest}},
        FramingCase{"TwoInOneBlock", {kRequest + "\n" + "0123456789\n"}, {kRequest, "0123456789"}},
        FramingCase{"SeparatorInNextBlock", {kRequest, "\r\n"}, {kRequest}},
        FramingCase{"NoSeparatorYet", {kRequest}, {}},
        FramingCase{"RunsOfSeparators", {"\r\n\r\n" + kRequest + "\r\r\n\n\n"}, {kRequest}},
        FramingCase{"CrAndLfAloneInAnyOrder",
                    {"0123456789\n" + kRequest + "\r" + "abcdefghij\n\r" + "klmnopqrst\r"},
                    {"0123456789", kRequest, "abcdefghij", "klmnopqrst"}},
        FramingCase{"NineBytesDropped", {"123456789\n"}, {}},
        FramingCase{"TenBytesKept", {"1234567890\n"}, {"1234567890"}},
        FramingCase{"ShortPieceJoinsLong", {"12345", "67890\r"}, {"1234567890"}},
        FramingCase{"ThreeBlocks", {"{\"a\":", "\"b\",", "\"c\":\"d\"}\n"}, {"{\"a\":\"b\",\"c\":\"d\"}"}}),
    [](const auto& info) { return info.param.name; });

TEST(LineFramer, EverySplitPositionGivesExactlyOneLine) {
    const std::string wire = kRequest + "\r\n";
    // The cuts at 0 and at the full size feed an empty block. The cut between CR and LF leaves a
    // lone LF for the second block, which must not give a second line.
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        CLineFramer framer;
        Framed out;
        Feed(framer, 3, wire.substr(0, cut), out);
        Feed(framer, 3, wire.substr(cut), out);
        ASSERT_EQ(out.lines, std::vector<std::string>{kRequest}) << "cut at " << cut;
    }
}

TEST(LineFramer, ConnectionsNeverShareBytes) {
    CLineFramer framer;
    Framed out;
    Feed(framer, 1, "{\"from\":", out);
    Feed(framer, 2, "{\"from\":", out);
    Feed(framer, 1, "\"one\"}\n", out);
    Feed(framer, 2, "\"two\"}\n", out);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"{\"from\":\"one\"}", "{\"from\":\"two\"}"}));
}

TEST(LineFramer, DroppedConnectionForgetsItsHalfLine) {
    CLineFramer framer;
    Framed out;
    Feed(framer, 5, "{\"half\":", out);
    // A socket number can be used again by a new connection; without the drop, the old half would
    // be put in front of its first line.
    framer.Drop(5);
    EXPECT_FALSE(framer.HasPending(5));
    Feed(framer, 5, kRequest + "\n", out);
    EXPECT_EQ(out.lines, std::vector<std::string>{kRequest});
}

TEST(LineFramer, OverlongLineIsDiscardedOnceAndFramingGoesOn) {
    CLineFramer framer;
    Framed out;
    const std::string chunk(1024 * 1024, 'x');
    // Twenty blocks of 1 MiB without a separator pass the limit, and only the first excess is
    // reported, not each later block.
    for (int i = 0; i < 20; ++i) Feed(framer, 9, chunk, out);
    EXPECT_EQ(out.overflows, 1);
    EXPECT_TRUE(out.lines.empty());
    // The tail is long enough to be a line itself, yet it is discarded up to its LF because it
    // still belongs to the overlong one.
    Feed(framer, 9, "tail of the long line\n" + kRequest + "\n", out);
    EXPECT_EQ(out.lines, std::vector<std::string>{kRequest});
    EXPECT_EQ(out.overflows, 1);
}

TEST(LineFramer, LineJustUnderTheLimitIsKept) {
    CLineFramer framer;
    Framed out;
    // Exactly kMaxPendingLength bytes may wait for their separator, so the limit itself is still
    // allowed.
    const std::string big(CLineFramer::kMaxPendingLength, 'y');
    Feed(framer, 4, big, out);
    Feed(framer, 4, "\n", out);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].size(), CLineFramer::kMaxPendingLength);
    EXPECT_EQ(out.overflows, 0);
}

}  // namespace
