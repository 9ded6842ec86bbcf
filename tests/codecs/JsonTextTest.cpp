// The plug-in's own JSON writer against the JSON library's compact writer, byte for byte: texts of every
// byte, value trees of every kind, and the member order of objects written without a tree.
#include <gtest/gtest.h>
#include <json/value.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "support/CodecTestKit.h"

namespace {

std::string OwnText(const Json::Value& value) {
    std::string text;
    EXPECT_TRUE(AppendJsonValue(text, value));
    return text;
}

TEST(JsonText, EveryByteAloneAndAmongOthersIsWrittenAsTheLibraryWritesIt) {
    for (int c = 0; c < 256; ++c) {
        const std::string alone(1, static_cast<char>(c));
        const std::string among = "a" + alone + "b" + alone;
        for (const std::string& text : {alone, among}) {
            const Json::Value value(text.data(), text.data() + text.size());
            EXPECT_EQ(OwnText(value), LibraryText(value)) << "byte " << c;
        }
    }
}

TEST(JsonText, TextsAreWrittenAsTheLibraryWritesThem) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"plain", "00700"},
        {"Chinese", "参数错误！"},
        {"invalid UTF-8", "\xff\xfe\xc3"},
        {"a cut sequence", "\xe5\x8f"},
        {"every escape", "\"\\/\b\f\n\r\t\x01\x1f\x7f"},
        {"a zero byte inside", std::string("a\0b", 3)},
        {"a long text with one quote at the end", std::string(300, 'x') + "\""},
    };
    for (const auto& c : cases) {
        const Json::Value value(c.text.data(), c.text.data() + c.text.size());
        EXPECT_EQ(OwnText(value), LibraryText(value)) << c.name;
    }
}

Json::Value Tree(const char* text) {
    return ParseText(text);
}

TEST(JsonText, TreesOfEveryKindAreWrittenAsTheLibraryWritesThem) {
    Json::Value keys;
    keys["ab"] = "1";
    keys["a"] = "2";
    keys["B"] = "3";
    keys[""] = "4";
    keys["参"] = "5";
    keys[std::string("a\0c", 3)] = "6";
    Json::Value numbers(Json::arrayValue);
    numbers.append(Json::Value(INT64_MIN));
    numbers.append(Json::Value(INT64_MAX));
    numbers.append(Json::Value(UINT64_MAX));
    numbers.append(Json::Value(0));
    numbers.append(Json::Value(-1));
    const struct {
        const char* name;
        Json::Value value;
    } cases[] = {
        {"null", Json::Value()},
        {"true", Json::Value(true)},
        {"false", Json::Value(false)},
        {"integers at their bounds", numbers},
        {"an empty array", Json::Value(Json::arrayValue)},
        {"an empty object", Json::Value(Json::objectValue)},
        {"keys that begin others, upper case, empty, non-ASCII and with a zero byte", keys},
        {"nested", Tree(R"({"b":[{"x":null,"y":[[],{}]},"s"],"a":{"c":{"d":["1",2,true]}}})")},
        {"a reply",
         Tree(R"({"Version":"1","Protocol":"1001","ErrCode":"0","ErrDesc":"","RetData":{"Z":"1"}})")},
    };
    for (const auto& c : cases) EXPECT_EQ(OwnText(c.value), LibraryText(c.value)) << c.name;
}

TEST(JsonText, FloatingPointIsLeftToTheLibrary) {
    Json::Value root;
    root["a"] = "x";
    root["b"] = 0.1;
    std::string text = "kept";
    EXPECT_FALSE(AppendJsonValue(text, root));
    EXPECT_EQ(text, "kept");
    for (const double number : {0.1, 1e300, -2.5, 3.0}) {
        root["b"] = number;
        EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
        EXPECT_EQ(text, LibraryText(root) + "\r\n\r\n") << number;
    }
}

struct MemberRow {
    const char* key;
    const char* value;
};

std::string ObjectOf(JsonObjectText& object, const std::vector<MemberRow>& members, bool nullWhenEmpty) {
    object.Clear();
    for (const MemberRow& member : members) {
        AppendJsonString(object.BeginMember(member.key), member.value);
        object.EndMember();
    }
    std::string out;
    object.WriteTo(out, nullWhenEmpty);
    return out;
}

TEST(JsonObjectText, MembersComeInTheLibrarysOrderAndTheLastOfARepeatedKeyIsKept) {
    const struct {
        const char* name;
        std::vector<MemberRow> members;
        bool nullWhenEmpty;
        const char* text;
    } cases[] = {
        {"sorted bytewise, a key before the longer keys it begins",
         {{"ab", "1"}, {"a", "2"}, {"B", "3"}, {"b", "4"}},
         false,
         R"({"B":"3","a":"2","ab":"1","b":"4"})"},
        {"the same keys in another order",
         {{"b", "4"}, {"B", "3"}, {"a", "2"}, {"ab", "1"}},
         false,
         R"({"B":"3","a":"2","ab":"1","b":"4"})"},
        {"a repeated key keeps its last value",
         {{"k", "1"}, {"j", "2"}, {"k", "3"}},
         false,
         R"({"j":"2","k":"3"})"},
        {"no members, an item", {}, false, "{}"},
        {"no members, a body", {}, true, "null"},
        {"keys that need escapes", {{"q\"", "1"}, {"\n", "2"}}, false, R"({"\n":"2","q\"":"1"})"},
    };
    // One object for all rows, as a pooled scratch is used for message after message.
    JsonObjectText object;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases)
            EXPECT_EQ(ObjectOf(object, c.members, c.nullWhenEmpty), c.text) << c.name << ", pass " << pass;
    }
}

}  // namespace
