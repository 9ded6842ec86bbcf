// The runners of the codec case tables; each suite that links vorn_codec_test_kit instantiates them with
// its own tables.
#include "support/CodecTestKit.h"

TEST_P(CodecReadTest, ReadsAsTheRowSays) {
    const ReadCase& c = GetParam();
    const CodecOutcome outcome = c.run(c.prefill, c.json);
    EXPECT_EQ(outcome.bRead, c.bRead) << c.json;
    EXPECT_EQ(outcome.text, c.expected) << c.json;
}

TEST_P(CodecWriteTest, WritesExactText) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(c.write(), c.wire);
    if (c.reread != nullptr) {
        EXPECT_EQ(c.reread(c.wire), c.readsBack ? c.wire : std::string("<read failed>")) << "read back";
    }
}
