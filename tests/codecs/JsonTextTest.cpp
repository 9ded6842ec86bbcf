// The pieces of the plug-in's reply writer against the JSON library's compact writer, byte for byte: texts of
// every byte and integers at their bounds; and value trees with floating-point numbers, which only tests and
// tools write, left to the library.
#include <gtest/gtest.h>
#include <json/value.h>

#include <climits>
#include <cstdint>
#include <string>

#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "support/CodecTestKit.h"

namespace {

// Starts from an empty string, so the result holds just what one append added, quotes included,
// and can be compared with the library's text of the same value.
std::string OwnText(const std::string& value) {
    std::string text;
    AppendJsonString(text, value);
    return text;
}

TEST(JsonText, EveryByteAloneAndAmongOthersIsWrittenAsTheLibraryWritesIt) {
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const std::string alone(1, static_cast<char>(c));
        const std::string among = "a" + alone + "b" + alone;
        for (const std::string& text : {alone, among}) {
            // The two-pointer constructor takes the length from the range, so the zero byte is
            // kept instead of ending the text.
            const Json::Value value(text.data(), text.data() + text.size());
            EXPECT_EQ(OwnText(text), LibraryText(value)) << "byte " << c;
        }
    }
}

TEST(JsonText, TextsAreWrittenAsTheLibraryWritesThem) {
    const struct {
        const char* name;
        // A std::string carries its own length: "a\0b" built with length 3 keeps its last two
        // bytes, which a plain C string would lose.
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
        EXPECT_EQ(OwnText(c.text), LibraryText(value)) << c.name;
    }
}

TEST(JsonText, IntegersAtTheirBoundsAreWrittenAsTheLibraryWritesThem) {
    for (const std::int64_t value : {INT64_MIN, INT64_MIN + 1, std::int64_t{-1}, std::int64_t{0},
                                     std::int64_t{INT32_MAX} + 1, INT64_MAX}) {
        std::string text;
        AppendDecimal(text, value);
        EXPECT_EQ(text, LibraryText(Json::Value(static_cast<Json::Int64>(value)))) << value;
    }
    // INT64_MAX + 1 is 9223372036854775808, which fits only the unsigned type, so this loop needs
    // the unsigned overload.
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{INT64_MAX} + 1, UINT64_MAX}) {
        std::string text;
        AppendDecimal(text, value);
        EXPECT_EQ(text, LibraryText(Json::Value(static_cast<Json::UInt64>(value)))) << value;
    }
}

TEST(JsonText, FloatingPointIsLeftToTheLibrary) {
    Json::Value root;
    root["a"] = "x";
    std::string text;
    // Both root and text are reused: "b" is overwritten on each pass, and the comparison holds
    // only if SerializeJson replaces the earlier text instead of appending to it.
    for (const double number : {0.1, 1e300, -2.5, 3.0}) {
        root["b"] = number;
        EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
        EXPECT_EQ(text, LibraryText(root) + "\r\n\r\n") << number;
    }
}

}  // namespace
