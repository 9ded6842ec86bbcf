/*
 * Turns a Json::Value into comparable text, feeds JSON text to a codec and holds the two
 * parameterized test bodies that run each table row.
 */
#include "codecs_quote/CodecCase.h"

std::string WireBody(const Json::Value& root) {
    static const std::string kTerminator = "\r\n\r\n";
    std::string text;
    if (!CProtoParseBase::SerializeJson(root, text)) return "<no text>";
    // The size test comes first because the subtraction would wrap around on a shorter text.
    if (text.size() < kTerminator.size() ||
        text.compare(text.size() - kTerminator.size(), kTerminator.size(), kTerminator) != 0)
        return text + "<no terminator>";
    text.resize(text.size() - kTerminator.size());
    return text;
}

bool ReadRoot(CProtoParseBase& codec, bool bReq, const char* json) {
    Json::Value root;
    // False here means the text didn't parse; the caller can't tell that from a codec's refusal.
    if (!CProtoParseBase::ParseJsonText(json, static_cast<int>(std::strlen(json)), root)) return false;
    return bReq ? codec.ParseReqJson(root) : codec.ParseRetJson(root);
}

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info) {
    return info.param.name;
}

std::string WriteCaseName(const ::testing::TestParamInfo<WriteCase>& info) {
    return info.param.name;
}

TEST_P(CodecReadTest, ReadsAndWritesBack) {
    const ReadCase& c = GetParam();
    const CodecOutcome outcome = c.run(c.prefill, c.json);
    EXPECT_EQ(outcome.bRead, c.bRead) << c.json;
    // Checked after failed reads too, since the echo shows what they left behind.
    EXPECT_EQ(outcome.text, c.echo) << c.json;
}

TEST_P(CodecWriteTest, WritesExactText) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(c.write(), c.wire);
}
