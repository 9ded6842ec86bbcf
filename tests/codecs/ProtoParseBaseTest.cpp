/*
 * Calls the static functions of CProtoParseBase directly, without a codec object, and pins their
 * results. Raw text goes to a Json::Value and back to wire text, heads are read from parsed JSON
 * and written again, and field descriptors are tried for what a table accepts and can read. The
 * tests share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "selvane/codecs/ProtoParseBase.h"
#include "support/CodecTestKit.h"

namespace {

struct TextCase {
    std::string text;
    bool parses;
};

TEST(ProtoParseBaseText, ParsesOneValueAndIgnoresWhatFollows) {
    // Parsing stops where the first value closes, so an object followed by garbage passes. The
    // bracket rows pin nesting: 500 closed levels must parse, so a depth limit below that would
    // break the last row, and 5000 or 100000 unclosed ones must return false.
    const TextCase cases[] = {
        {"{}", true},
        {"{}\r\n", true},
        {R"({"a":1})", true},
        {R"({"a":1}garbage)", true},
        {R"({"a":1}{"b":2})", true},
        {"// note\n{\"a\":1}", true},
        {"/* note */ [1]", true},
        {"12", true},
        {R"("x")", true},
        {"{", false},
        {R"({"a":1,})", false},
        {"{'a':1}", false},
        {"x", false},
        {"\r\n\r\n", false},
        {"1\r\n", false},
        {"", false},
        {"not json", false},
        {std::string(5000, '['), false},
        {std::string(100000, '{'), false},
        {std::string(500, '[') + std::string(500, ']'), true},
    };
    for (const TextCase& c : cases) {
        Json::Value root;
        // The message is cut to 40 characters because some rows are thousands of bytes long.
        EXPECT_EQ(CProtoParseBase::ParseJsonText(c.text.data(), static_cast<int>(c.text.size()), root),
                  c.parses)
            << c.text.substr(0, 40);
    }
}

TEST(ProtoParseBaseText, TrailingTextAfterTheValueIsNotRead) {
    const Json::Value root = ParseText(R"({"a":"1"}{"b":"2"})");
    EXPECT_TRUE(root.isMember("a"));
    EXPECT_FALSE(root.isMember("b"));
}

TEST(ProtoParseBaseText, RefusesNullTextAndNegativeLength) {
    Json::Value root;
    EXPECT_FALSE(CProtoParseBase::ParseJsonText(nullptr, 5, root));
    EXPECT_FALSE(CProtoParseBase::ParseJsonText("{}", -1, root));
    // Only the given bytes are read.
    EXPECT_FALSE(CProtoParseBase::ParseJsonText("{}", 1, root));
}

TEST(ProtoParseBaseText, WritesCompactSortedRawUtf8EndedByOneTerminator) {
    Json::Value root;
    // The members go in as b, a, C and come out as C, a, b, in byte order with capitals first.
    // Line ends inside a string are escaped, so they can't be taken for the raw terminator.
    root["b"] = "参数";
    root["a"] = Json::Value(Json::arrayValue);
    root["a"].append("x\r\n");
    root["C"] = Json::Value();
    std::string text;
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    EXPECT_EQ(text, "{\"C\":null,\"a\":[\"x\\r\\n\"],\"b\":\"参数\"}\r\n\r\n");

    EXPECT_TRUE(CProtoParseBase::SerializeJson(Json::Value(), text));
    EXPECT_EQ(text, "null\r\n\r\n");
    EXPECT_TRUE(CProtoParseBase::SerializeJson(Json::Value("\x01"), text));
    EXPECT_EQ(text, "\"\\u0001\"\r\n\r\n");
}

TEST(ProtoParseBaseText, SerializingAgainReusesNothingOfThePreviousText) {
    // The output string is replaced, not appended to: neither the old words nor the first result
    // may show after the second call.
    std::string text = "left over";
    Json::Value root;
    root["k"] = "v";
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    EXPECT_EQ(text, "{\"k\":\"v\"}\r\n\r\n");
}

TEST(ProtoParseBaseHead, ProtocolNumberComesOnlyFromAString) {
    // Leading digits count and the rest is dropped, so " 6003x" gives 6003; a value beyond int is
    // held at 2147483647. A number, a null or a key in other case gives 0, as does a root that
    // isn't an object.
    const struct {
        const char* text;
        int protocol;
    } cases[] = {
        {R"({"Protocol":"1001"})", 1001},
        {R"({"Protocol":" 6003x"})", 6003},
        {R"({"Protocol":1001})", 0},
        {R"({"Protocol":null})", 0},
        {R"({"protocol":"1001"})", 0},
        {R"({"Protocol":"-5"})", -5},
        {R"({"Protocol":"99999999999"})", 2147483647},
        {R"(["Protocol"])", 0},
        {R"("Protocol")", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProtoParseBase::GetProtocolID(ParseText(c.text)), c.protocol) << c.text;
}

TEST(ProtoParseBaseHead, RequestHeadNeedsVersionAndProtocolAsStrings) {
    // Version is read before Protocol, and reading stops at the first failure. A numeric Version
    // is zeroed and Protocol keeps its 77; a numeric Protocol is zeroed after Version has become
    // 1.
    const struct {
        const char* text;
        bool read;
        int version;
        int protocol;
    } cases[] = {
        {R"({"Version":"1","Protocol":"1001"})", true, 1, 1001},
        {R"({"Version":"1a","Protocol":"1001"})", true, 1, 1001},
        {R"({"Version":1,"Protocol":"1001"})", false, 0, 77},
        {R"({"Version":null,"Protocol":"1001"})", false, 0, 77},
        {R"({"Protocol":"1001"})", false, 0, 77},
        {R"({"Version":"1","Protocol":1001})", false, 1, 0},
        {R"({"Version":"1"})", false, 1, 0},
    };
    for (const auto& c : cases) {
        ProtoHead head;
        // Nonzero marks tell a zeroed member from an untouched one. The error members are expected
        // to be cleared in every row, even when the read fails.
        head.Version = 55;
        head.Protocol = 77;
        head.ErrCode = 9;
        head.ErrDesc = "old";
        EXPECT_EQ(CProtoParseBase::ParseReqHead(ParseText(c.text), head), c.read) << c.text;
        EXPECT_EQ(head.Version, c.version) << c.text;
        EXPECT_EQ(head.Protocol, c.protocol) << c.text;
        EXPECT_EQ(head.ErrCode, 0) << c.text;
        EXPECT_EQ(head.ErrDesc, "") << c.text;
    }
}

TEST(ProtoParseBaseHead, ReplyHeadTreatsErrDescAsOptional) {
    ProtoHead head;
    EXPECT_TRUE(CProtoParseBase::ParseRetHead(
        ParseText(R"({"Version":"1","Protocol":"1001","ErrCode":"-1"})"), head));
    EXPECT_EQ(head.ErrCode, -1);
    EXPECT_FALSE(CProtoParseBase::ParseRetHead(ParseText(R"({"Version":"1","Protocol":"1001"})"), head));
}

TEST(ProtoParseBaseHead, WritesHeadersWithEveryIntegerAsAString) {
    ProtoHead head;
    head.Protocol = 1001;
    // The request below is written from the same head, which shows that the error members are left
    // out there.
    head.ErrCode = -1;
    Json::Value reply;
    EXPECT_TRUE(CProtoParseBase::MakeRetHead(reply, head));
    EXPECT_EQ(WireText(reply), R"({"ErrCode":"-1","ErrDesc":"","Protocol":"1001","Version":"1"})");
    Json::Value request;
    EXPECT_TRUE(CProtoParseBase::MakeReqHead(request, head));
    EXPECT_EQ(WireText(request), R"({"Protocol":"1001","Version":"1"})");
    // An array can't hold named members, so the write reports failure.
    Json::Value array(Json::arrayValue);
    EXPECT_FALSE(CProtoParseBase::MakeRetHead(array, head));
}

TEST(ProtoParseBaseFields, DescriptorsAreMadeOnlyForAMemberAndAKnownType) {
    ProtoFieldList fields;
    int member = 0;
    // A null member, type 0 and type 7 each add nothing. FLD_ARRAY is still accepted here, though
    // the table reader refuses it in the next test.
    CProtoParseBase::AddFieldDesc(fields, kProtoRequired, FLD_INT32, nullptr, "a");
    CProtoParseBase::AddFieldDesc(fields, kProtoRequired, 0, &member, "a");
    CProtoParseBase::AddFieldDesc(fields, kProtoRequired, 7, &member, "a");
    EXPECT_TRUE(fields.empty());
    CProtoParseBase::AddFieldDesc(fields, kProtoOptional, FLD_ARRAY, &member, "a");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].nOptional, kProtoOptional);
}

TEST(ProtoParseBaseFields, ObjectAndArrayDescriptorsFailInTheFieldTable) {
    int value = 0;
    const Json::Value object = ParseText(R"({"a":{},"b":[]})");
    // The JSON holds a real object and array under these keys, so the failure comes from the
    // descriptor type and not from the value.
    const ProtoFieldDesc object_field{kProtoRequired, FLD_OBJECT, &value, "a"};
    const ProtoFieldDesc array_field{kProtoRequired, FLD_ARRAY, &value, "b"};
    EXPECT_FALSE(CProtoParseBase::ParseJsonFields(object, {&object_field, 1}));
    EXPECT_FALSE(CProtoParseBase::ParseJsonFields(object, {&array_field, 1}));
}

}  // namespace
