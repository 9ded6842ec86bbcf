#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codecs/JsonTreeDifference.h"
#include "selvane/codecs/JsonReader.h"
#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/service/SecretText.h"

namespace {

using Verdict = JsonReader::Verdict;

// The tree in a written form that shows each integer's kind: i (Int64), u (UInt64), d (double).
void Describe(const Json::Value& value, std::string& out) {
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            return;
        case Json::intValue:
            out += 'i';
            AppendDecimal(out, static_cast<std::int64_t>(value.asInt64()));
            return;
        case Json::uintValue:
            out += 'u';
            AppendDecimal(out, static_cast<std::uint64_t>(value.asUInt64()));
            return;
        case Json::realValue: {
            char text[32];
            std::snprintf(text, sizeof text, "d%.17g", value.asDouble());
            out += text;
            return;
        }
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            return;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            value.getString(&begin, &end);
            AppendJsonString(out, std::string_view(begin, static_cast<std::size_t>(end - begin)));
            return;
        }
        case Json::arrayValue: {
            out += '[';
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                if (i != 0) out += ',';
                Describe(value[i], out);
            }
            out += ']';
            return;
        }
        case Json::objectValue: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                const char* end = nullptr;
                const char* key = it.memberName(&end);
                AppendJsonString(out, std::string_view(key, static_cast<std::size_t>(end - key)));
                out += ':';
                Describe(*it, out);
            }
            out += '}';
            return;
        }
    }
}

std::string Describe(const Json::Value& value) {
    std::string out;
    Describe(value, out);
    return out;
}

struct LibraryResult {
    bool accepted = false;
    Json::Value root;
};

LibraryResult ParseWithLibrary(const std::string& text) {
    static const std::unique_ptr<Json::CharReader> reader = JsonReader::MakeLibraryReader();
    LibraryResult result;
    try {
        result.accepted = reader->parse(text.data(), text.data() + text.size(), &result.root, nullptr);
    } catch (const std::exception&) {
        result.accepted = false;
    }
    return result;
}

struct ReaderCase {
    const char* name;
    std::string text;
    Verdict ours;
    bool libraryAccepts;
    const char* tree;  // the library's tree when it accepts
};

// Each row: our verdict, the library's, and the tree both build.
void RunCases(const std::vector<ReaderCase>& cases) {
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value ours;
        const Verdict verdict = JsonReader::Parse(c.text.data(), c.text.data() + c.text.size(), ours);
        EXPECT_EQ(verdict, c.ours);
        const LibraryResult library = ParseWithLibrary(c.text);
        EXPECT_EQ(library.accepted, c.libraryAccepts);
        if (library.accepted) {
            EXPECT_EQ(Describe(library.root), c.tree);
        }
        if (verdict == Verdict::Accepted) {
            EXPECT_EQ(Describe(ours), c.tree);
            EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        }
        // The codec base gives the library's verdict in every case (texts of one byte aside).
        Json::Value root;
        if (c.text.size() >= 2) {
            EXPECT_EQ(CProtoParseBase::ParseJsonText(c.text.data(), static_cast<int>(c.text.size()), root),
                      c.libraryAccepts);
        }
    }
}

constexpr Verdict kYes = Verdict::Accepted;
constexpr Verdict kNo = Verdict::Rejected;
constexpr Verdict kLibrary = Verdict::Undecided;

TEST(JsonReader, CommentsWhereTheLibraryTakesThem) {
    RunCases({
        {"a block comment before the value", R"(/* c */ {"a":"1"})", kYes, true, R"({"a":"1"})"},
        {"a line comment ends at LF", "// c\n[1]", kYes, true, "[i1]"},
        {"a line comment ends at CR", "// c\r[1]", kYes, true, "[i1]"},
        {"a comment between key and colon is refused", R"({"a"/*c*/:1})", kNo, false, ""},
        {"a comment after the colon", R"({"a":/*c*/1})", kYes, true, R"({"a":i1})"},
        {"a comment before a key", R"({/*c*/"a":1})", kYes, true, R"({"a":i1})"},
        {"a comment in an empty array is refused", "[/**/]", kNo, false, ""},
        {"a comment after the last element", "[1/**/]", kYes, true, "[i1]"},
        {"a comment after the last member", R"({"a":1/*c*/})", kYes, true, R"({"a":i1})"},
        {"after a comment any token separates members", R"({"a":1/*c*/ 2 "b":3})", kYes, true,
         R"({"a":i1,"b":i3})"},
        {"after a comment even a bad byte separates members", R"({"a":1/*c*/@"b":3})", kYes, true,
         R"({"a":i1,"b":i3})"},
        {"after a comment a NUL byte separates members", std::string(R"({"a":1/**/)") + '\0' + R"("b":2})",
         kYes, true, R"({"a":i1,"b":i2})"},
        {"a comment is closed only by */", "/*/ 5", kNo, false, ""},
        {"an unclosed comment", "/* 5", kNo, false, ""},
        {"a slash that opens no comment", "/x 5", kNo, false, ""},
        {"only a comment", "// just this", kNo, false, ""},
    });
}

TEST(JsonReader, RootsAndWhatFollowsThem) {
    RunCases({
        {"a number root", "12", kYes, true, "i12"},
        {"a string root", R"("x")", kYes, true, R"("x")"},
        {"null", "null", kYes, true, "null"},
        {"true followed by letters", "truex", kYes, true, "true"},
        {"a cut keyword", "tru", kNo, false, ""},
        {"text after the value is not read", R"({"a":1}xyz)", kYes, true, R"({"a":i1})"},
        {"a second closing bracket is not read", "[1]]", kYes, true, "[i1]"},
        {"empty text", "", kNo, false, ""},
        {"blanks only", " \t\r\n", kNo, false, ""},
        {"a form feed is not a blank", "\f1", kNo, false, ""},
        {"a NUL byte ends the text", std::string("[1,\0 2]", 7), kNo, false, ""},
        {"a byte order mark is not skipped", "\xEF\xBB\xBF{}", kNo, false, ""},
    });
}

TEST(JsonReader, ObjectsAndArrays) {
    RunCases({
        {"a request line",
         R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})", kYes, true,
         R"({"Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"},"Version":"1"})"},
        {"an empty object", "{ }", kYes, true, "{}"},
        {"an empty array", "[ ]", kYes, true, "[]"},
        {"a trailing comma in an object", R"({"a":1,})", kNo, false, ""},
        {"a trailing comma after a member with an empty key", R"({"":1,})", kYes, true, R"({"":i1})"},
        {"a trailing comma in an array", "[1,]", kNo, false, ""},
        {"a leading comma in an array", "[,1]", kNo, false, ""},
        {"elements without a comma", "[1 2]", kNo, false, ""},
        {"the last of duplicate keys wins", R"({"b":1,"a":2,"b":[3]})", kYes, true, R"({"a":i2,"b":[i3]})"},
        {"a duplicate key replaces an object", R"({"a":{"x":1},"a":{"y":2}})", kYes, true,
         R"({"a":{"y":i2}})"},
        {"a member without a colon", R"({"a" 1})", kNo, false, ""},
        {"a number as key", "{1:2}", kNo, false, ""},
        {"single quotes", "{'a':1}", kNo, false, ""},
        {"an escaped key", R"({"\u0041b":1})", kYes, true, R"({"Ab":i1})"},
        {"a key holding a NUL", R"({"a\u0000b":1})", kYes, true, R"({"a\u0000b":i1})"},
        {"an unclosed object", R"({"a":1)", kNo, false, ""},
        {"an unclosed array", "[1", kNo, false, ""},
    });
}

TEST(JsonReader, NumbersAsTheLibraryReadsThem) {
    RunCases({
        {"a lone minus is zero", "[-]", kYes, true, "[i0]"},
        {"minus zero is the integer zero", "-0", kYes, true, "i0"},
        {"leading zeros", "[007]", kYes, true, "[i7]"},
        {"the largest Int64", "9223372036854775807", kYes, true, "i9223372036854775807"},
        {"one above it is UInt64", "9223372036854775808", kYes, true, "u9223372036854775808"},
        {"the largest UInt64", "18446744073709551615", kYes, true, "u18446744073709551615"},
        {"one above it is a double", "18446744073709551616", kLibrary, true, "d1.8446744073709552e+19"},
        {"the smallest Int64", "-9223372036854775808", kYes, true, "i-9223372036854775808"},
        {"one below it is a double", "-9223372036854775809", kLibrary, true, "d-9.2233720368547758e+18"},
        {"a point without digits", "1.", kLibrary, true, "d1"},
        {"a fraction", "[1.5]", kLibrary, true, "[d1.5]"},
        {"an exponent without digits", "1e", kLibrary, false, ""},
        {"a plus sign", "+1", kLibrary, true, "d1"},
        {"an overflowing exponent", "1e999", kLibrary, false, ""},
        {"minus infinity", "-Infinity", kNo, false, ""},
        {"not a number", "NaN", kNo, false, ""},
        {"a leading point", ".5", kNo, false, ""},
    });
}

TEST(JsonReader, StringsAsTheLibraryReadsThem) {
    RunCases({
        {"the short escapes", R"("\"\\\/\b\f\n\r\t")", kYes, true, R"("\"\\/\b\f\n\r\t")"},
        {"an unknown escape", R"("\x")", kNo, false, ""},
        {"a surrogate pair", R"("\ud83d\ude00")", kYes, true, "\"\xF0\x9F\x98\x80\""},
        {"a high surrogate before another escape", R"("\ud800\u0041")", kYes, true, "\"\xF0\x90\x81\x81\""},
        {"a high surrogate at the end", R"("\ud800")", kNo, false, ""},
        {"a high surrogate before plain text", R"("\ud800abcdef")", kNo, false, ""},
        {"a lone low surrogate", R"("\udc00")", kYes, true, "\"\xED\xB0\x80\""},
        {"a bad hex digit", R"("\u12g4")", kNo, false, ""},
        {"a short escape", R"("\u12")", kNo, false, ""},
        {"an escaped NUL", R"("a\u0000b")", kYes, true, R"("a\u0000b")"},
        {"raw control bytes", "\"a\x01\tb\"", kYes, true, R"("a\u0001\tb")"},
        {"invalid UTF-8 as it is", "\"\xFF\xC3\"", kYes, true, "\"\xFF\xC3\""},
        {"an unclosed string", R"("abc)", kNo, false, ""},
        {"a backslash at the end", R"("abc\)", kNo, false, ""},
        {"an escaped quote at the end", R"("abc\")", kNo, false, ""},
    });
}

TEST(JsonReader, NestingUpToTheLibrarysLimit) {
    const auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<std::size_t>(depth), '[') + inner +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    struct DepthCase {
        const char* name;
        std::string text;
        bool accepted;
    };
    const DepthCase cases[] = {
        {"1000 empty arrays", nested(1000, ""), true},
        {"1001 empty arrays", nested(1001, ""), false},
        {"a number in 999 arrays", nested(999, "1"), true},
        {"a number in 1000 arrays", nested(1000, "1"), false},
        {"blanks in the deepest of 1000 arrays", nested(1000, " "), true},
        {"a comment in the deepest of 1000 arrays", nested(1000, "/**/"), false},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value ours;
        const Verdict verdict = JsonReader::Parse(c.text.data(), c.text.data() + c.text.size(), ours);
        EXPECT_EQ(verdict, c.accepted ? kYes : kNo);
        const LibraryResult library = ParseWithLibrary(c.text);
        EXPECT_EQ(library.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        }
    }
}

TEST(JsonReader, MemberNamesAsTheLibraryKeepsThem) {
    const std::string longest = "{\"" + std::string(64, 'k') + "\":1}";
    const std::string longestTree = "{\"" + std::string(64, 'k') + "\":i1}";
    const std::string tooLong = "{\"" + std::string(65, 'k') + "\":1}";
    const std::string tooLongTree = "{\"" + std::string(65, 'k') + "\":i1}";
    RunCases({
        {"an escaped and a plain spelling are one member", R"({"Market":"1","\u004Darket":"2"})", kYes, true,
         R"({"Market":"2"})"},
        {"a name and the same name with a NUL after it are two", R"({"a":1,"a\u0000":2})", kYes, true,
         R"({"a":i1,"a\u0000":i2})"},
        {"a name that begins another", R"({"Num":1,"Nu":2,"Numb":3})", kYes, true,
         R"({"Nu":i2,"Num":i1,"Numb":i3})"},
        {"the same names in nested objects", R"({"a":{"a":{"a":1}},"b":[{"a":2}]})", kYes, true,
         R"({"a":{"a":{"a":i1}},"b":[{"a":i2}]})"},
        {"an empty name beside others", R"({"":1,"x":2})", kYes, true, R"({"":i1,"x":i2})"},
        {"a name of 64 bytes", longest, kYes, true, longestTree.c_str()},
        {"a name of 65 bytes", tooLong, kYes, true, tooLongTree.c_str()},
    });
}

// The tree's member names do not point into the text, nor into a tree that is gone.
TEST(JsonReader, ATreeOutlivesItsTextAndItsCopies) {
    Json::Value copy;
    {
        auto text = std::make_unique<std::string>(
            R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})");
        auto root = std::make_unique<Json::Value>();
        ASSERT_EQ(JsonReader::Parse(text->data(), text->data() + text->size(), *root), kYes);
        copy = *root;
        text->assign(text->size(), 'x');
        text.reset();
        root.reset();
    }
    EXPECT_EQ(
        Describe(copy),
        R"({"Protocol":"1002","ReqParam":{"Market":"1","Num":"10","StockCode":"00700"},"Version":"1"})");
    EXPECT_EQ(copy["ReqParam"]["StockCode"].asString(), "00700");
    EXPECT_TRUE(copy.isMember("Version"));
}

// Threads that meet the same new names at once each get the library's tree.
TEST(JsonReader, ThreadsReadingNewNamesAtOnce) {
    std::string text = "{";
    for (int i = 0; i < 200; ++i) {
        if (i != 0) text += ',';
        text += "\"race" + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += '}';
    const LibraryResult library = ParseWithLibrary(text);
    ASSERT_TRUE(library.accepted);
    constexpr int kThreads = 4;
    std::vector<std::string> differences(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Json::Value ours;
            if (JsonReader::Parse(text.data(), text.data() + text.size(), ours) != kYes) {
                differences[t] = "refused";
                return;
            }
            differences[t] = JsonTreeDifference(ours, library.root);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(differences[t], "") << "thread " << t;
}

// More distinct names than are kept: the rest are copied, and the tree is still the library's.
TEST(JsonReader, MoreNamesThanAreKept) {
    std::string text = "{";
    for (int i = 0; i < 3000; ++i) {
        if (i != 0) text += ',';
        text += "\"many" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    }
    text += '}';
    const LibraryResult library = ParseWithLibrary(text);
    ASSERT_TRUE(library.accepted);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Json::Value ours;
        ASSERT_EQ(JsonReader::Parse(text.data(), text.data() + text.size(), ours), kYes);
        EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        EXPECT_EQ(ours["many2999"].asString(), "v2999");
    }
}

// One text after another into one kept tree and copy, as the plug-in reads its requests: each text gets the
// library's verdict and, when accepted, the library's tree, whatever the texts before it left.
// An object of count members "m<i>" in the order given by step, the member at nestAt an object of three.
std::string WideObject(int count, int step, int nestAt) {
    std::string text = "{";
    for (int n = 0; n < count; ++n) {
        const int i = (n * step) % count;
        if (n != 0) text += ',';
        text += "\"m" + std::to_string(i) + "\":";
        text += i == nestAt ? R"({"x":1,"y":{"z":2},"w":3})" : std::to_string(i);
    }
    return text + "}";
}

TEST(JsonReader, AKeptTreeReadsEveryTextOfASequenceAsTheLibrary) {
    const std::string nul("{\"a\":\"x\0y\",\"b\":\"z\"}", 19);
    const std::vector<std::pair<const char*, std::vector<std::string>>> sequences = {
        {"one request again and again",
         {R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})",
          R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})",
          R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"2","StockCode":"AAPL"}})"}},
        {"members dropped and added",
         {R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})",
          R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})",
          R"({"Protocol":"8000","Version":"1"})",
          R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})"}},
        {"a member changing kind",
         {R"({"a":{"b":1,"c":"d"}})", R"({"a":"x"})", R"({"a":[1,{"c":"d"},"e"]})", R"({"a":[{"c":2}]})",
          R"({"a":[]})", R"({"a":{}})", R"({"a":{"b":true}})", R"({"a":null})"}},
        {"the root changing kind", {"[1,[2,3]]", R"({"a":1})", R"("s")", "56", R"({"a":1})", "[]", "[4]"}},
        {"duplicate names",
         {R"({"a":{"z":1}})", R"({"a":{"x":1,"y":2},"a":{"y":3}})", R"({"a":[1,2],"a":[3]})"}},
        {"a rejected text between two",
         {R"({"a":{"b":"c","d":"e"},"f":[1,2]})", R"({"a":{"b":"c",)", R"({"a":{"d":"e"},"f":[3])",
          R"({"a":{"d":"e"}})"}},
        {"a refused text that moves the copy between two",
         {R"({"a":"x","b":{"c":"d"}})", R"({"a":")" + std::string(5000, 'y') + R"(","b":{"c":)",
          R"({"a":"z","b":{"c":"e"}})"}},
        {"a text the library reads between two",
         {R"({"a":"x","n":1})", R"({"a":"y","n":1.5})", R"({"a":"z","b":"w"})"}},
        {"escaped and NUL strings",
         {R"({"a":"\u0041\u00e9\ud83d\ude00\n","b":"plain"})", R"({"a":"plain","b":"\"q\""})",
          R"({"a":"\u0000tail"})", nul, R"({"a":"after","b":""})"}},
        {"strings at the place of a kept string",
         {R"({"a":"xy","b":"1"})", R"({"a":"zw","b":"1"})", R"({"a":"z","b":"12"})", R"({"a":"zwv","b":"1"})",
          R"({"a":"zwv","b":1})", R"({"a":"\u0041w","b":"1"})", R"({"a":"q\u0000","b":"1"})"}},
        {"escaped and empty names", {R"({"\u0041":1,"":2})", R"({"A":3})", R"({"":{"":""}})"}},
        {"objects wider than the names a parse remembers",
         {WideObject(40, 1, 35), WideObject(40, 7, 35), WideObject(30, 11, 3), WideObject(45, 1, 44),
          WideObject(45, 13, 0)}},
    };
    // The plug-in wipes the copy and the tree after each request; the tree is read into again all the same.
    for (const bool wiped : {false, true}) {
        for (const auto& [name, texts] : sequences) {
            SCOPED_TRACE(std::string(name) + (wiped ? ", wiped after each" : ""));
            Json::Value root;
            std::string copy;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(i);
                const std::string& text = texts[i];
                const LibraryResult library = ParseWithLibrary(text);
                ASSERT_EQ(CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root,
                                                             copy),
                          library.accepted);
                if (library.accepted) {
                    EXPECT_EQ(JsonTreeDifference(root, library.root), "");
                }
                if (wiped) CProtoParseBase::WipeKeptText(root, copy);
            }
        }
    }
}

// The texts of every string in the tree, one after another.
std::string StringsOf(const Json::Value& node) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (node.isString() && node.getString(&begin, &end)) return std::string(begin, end);
    std::string all;
    if (node.isObject() || node.isArray()) {
        for (const Json::Value& child : node) all += StringsOf(child);
    }
    return all;
}

// Once wiped, neither the copy's room nor any string of the tree holds a byte of the line's secret, however
// the line was read; the secret here has no key that a handler would know to wipe.
TEST(JsonReader, AWipedKeptRequestLeavesNothingOfItsLine) {
    const std::string nul = std::string(R"({"Protocol":"6006","Note":"x)") + '\0' + R"(hunter2zqx"})";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain", R"({"Protocol":"6006","ReqParam":{"Note":"hunter2zqx"}})"},
        {"escaped", R"({"Protocol":"6006","ReqParam":{"Note":"hunter\u0032zqx"}})"},
        {"holding a NUL", nul},
        {"read by the library", R"({"Protocol":"6006","ReqParam":{"Note":"hunter2zqx","Price":1.5}})"},
        {"refused", R"({"Protocol":"6006","ReqParam":{"Note":"hunter2zqx",)"},
        {"a string root", R"("hunter2zqx" and more)"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Json::Value root;
        std::string copy;
        CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root, copy);
        CProtoParseBase::WipeKeptText(root, copy);
        const std::string_view room(copy.data(), copy.capacity());
        const std::string strings = StringsOf(root);
        for (const char* part : {"hunter", "zqx"}) {
            EXPECT_EQ(room.find(part), std::string_view::npos) << part;
            EXPECT_EQ(strings.find(part), std::string::npos) << part;
        }
    }
}

// Strings are read in place, escaped ones too; a text with a string holding a NUL byte is read by the
// library, and the copy, which nothing then points into, is left empty.
TEST(JsonReader, AKeptTreesStringsPointIntoTheCopy) {
    const std::string text = R"({"plain":"00700","escaped":"\u0041B"})";
    const std::string nul = R"({"plain":"00700","nul":"\u0000x","raw":"y)" + std::string(1, '\0') + R"(z"})";
    Json::Value root;
    std::string copy;
    ASSERT_TRUE(CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root, copy));
    const auto inCopy = [&copy](const Json::Value& value) {
        const char* begin = nullptr;
        const char* end = nullptr;
        return value.getString(&begin, &end) && begin >= copy.data() && end <= copy.data() + copy.size();
    };
    EXPECT_TRUE(inCopy(root["plain"]));
    EXPECT_TRUE(inCopy(root["escaped"]));
    EXPECT_EQ(root["escaped"].asString(), "AB");
    ASSERT_TRUE(CProtoParseBase::ParseJsonTextKept(nul.data(), static_cast<int>(nul.size()), root, copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(root["plain"].asString(), "00700");
    EXPECT_EQ(root["nul"].asString(), std::string("\0x", 2));
    EXPECT_EQ(root["raw"].asString(), std::string("y\0z", 3));
}

// A password wiped in the tree leaves none of its text in the kept copy, in either spelling; a copy the tree
// does not point into is wiped at once.
TEST(JsonReader, AWipedSecretLeavesNothingInTheKeptCopy) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain", R"({"Protocol":"6006","ReqParam":{"Password":"hunter2zqx"}})"},
        {"escaped", R"({"Protocol":"6006","ReqParam":{"Password":"hunter\u0032zqx"}})"},
        {"read by the library", R"({"Protocol":"6006","ReqParam":{"Password":"hunter2zqx","Price":1.5}})"},
        {"refused", R"({"Protocol":"6006","ReqParam":{"Password":"hunter2zqx",)"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Json::Value root;
        std::string copy;
        if (CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root, copy)) {
            EXPECT_EQ(root["ReqParam"]["Password"].asString(), "hunter2zqx");
            WipeJsonSecret(root["ReqParam"], "Password");
        }
        EXPECT_EQ(copy.find("hunter"), std::string::npos);
        EXPECT_EQ(copy.find("zqx"), std::string::npos);
    }
}

// A long line's room is let go of at the next short one.
TEST(JsonReader, AKeptCopyDoesNotHoldALongLinesRoom) {
    const std::string longText = R"({"a":")" + std::string(CProtoParseBase::kKeptTextRoom * 2, 'x') + R"("})";
    const std::string shortText = R"({"a":"y"})";
    Json::Value root;
    std::string copy;
    ASSERT_TRUE(
        CProtoParseBase::ParseJsonTextKept(longText.data(), static_cast<int>(longText.size()), root, copy));
    ASSERT_TRUE(
        CProtoParseBase::ParseJsonTextKept(shortText.data(), static_cast<int>(shortText.size()), root, copy));
    EXPECT_EQ(root["a"].asString(), "y");
    EXPECT_LE(copy.capacity(), CProtoParseBase::kKeptTextRoom);
}

}  // namespace
