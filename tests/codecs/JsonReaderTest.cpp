/*
 * Holds the project's JSON reader to the verdicts and trees of the JsonCpp library. The static
 * fast path, ReadPlain, accepts a text, calls it unfinished, or calls it not plain, which leaves
 * the decision to the library. Read and ReadRequest must end up with the library's answer
 * whichever way was taken. Tables of single texts go through RunCases, which tries these ways on
 * each row; further tests send sequences through one reader, run readers on several threads, and
 * check that wiped trees keep none of their text. A tree from ReadRequest may point into texts
 * that its reader keeps, so it is dropped through that same reader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "codecs/JsonTreeDifference.h"
#include "selvane/codecs/JsonReader.h"
#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoParseBase.h"

namespace {

using Verdict = JsonReader::Verdict;

// The tree in a written form that shows each integer's kind: i (Int64), u (UInt64), d (double).
void Describe(const Json::Value& value, std::string& out) {
    // The prefixes keep apart numbers that would otherwise print alike: 12 read as an integer
    // gives i12, and as a double d12.
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            return;
        case Json::intValue:
            out += 'i';
            // The library's 64-bit type need not be the same type as std::int64_t, even at equal
            // width; the cast settles which AppendDecimal overload is meant.
            AppendDecimal(out, static_cast<std::int64_t>(value.asInt64()));
            return;
        case Json::uintValue:
            out += 'u';
            AppendDecimal(out, static_cast<std::uint64_t>(value.asUInt64()));
            return;
        case Json::realValue: {
            // The longest output is d, a sign, 17 digits, a point and an exponent such as e-308:
            // 25 characters and the final NUL, so 32 are enough. 17 significant digits tell any
            // two doubles apart.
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
            // The begin and end pointers carry the length, so a string such as a, NUL, b is shown
            // whole instead of ending at the NUL.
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
            // The library keeps members sorted by name, so the expected trees in the tables are
            // written in sorted order, whatever the order in the text.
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

// The root has meaning only when accepted is true; a refused text may leave part of a tree in it.
struct LibraryResult {
    bool accepted = false;
    Json::Value root;
};

LibraryResult ParseWithLibrary(const std::string& text) {
    // One library reader serves all calls and is not guarded by a lock, so this is called from the
    // test's main thread and not from the worker threads.
    static const std::unique_ptr<Json::CharReader> reader = JsonReader::MakeLibraryReader();
    LibraryResult result;
    // The library reports nesting beyond its limit by an exception instead of returning false;
    // both count as a refusal here.
    try {
        result.accepted = reader->parse(text.data(), text.data() + text.size(), &result.root, nullptr);
    } catch (const std::exception&) {
        result.accepted = false;
    }
    return result;
}

// In rows that the library refuses, the tree is an empty string and is not compared. The pointers
// are not owned, so a tree built at run time must outlive the call of RunCases.
struct ReaderCase {
    const char* name;
    std::string text;
    Verdict ours;  // of the fast path alone
    bool libraryAccepts;
    const char* tree;  // the library's tree when it accepts
};

// The whole reader against the library on one text: the same verdict and, when accepted, the same tree.
void ExpectReadAsTheLibrary(JsonReader& reader, const std::string& text, const LibraryResult& library) {
    Json::Value root;
    EXPECT_EQ(reader.Read(text.data(), static_cast<int>(text.size()), root), library.accepted);
    if (library.accepted) {
        EXPECT_EQ(JsonTreeDifference(root, library.root), "");
    } else {
        // A refusal must leave nothing behind: members read before the error may not stay in the
        // root.
        EXPECT_TRUE(root.isNull());
    }
}

// The same through the plug-in's request read, whose tree points at texts the reader keeps.
void ExpectRequestReadAsTheLibrary(JsonReader& reader, const std::string& text,
                                   const LibraryResult& library) {
    Json::Value root;
    EXPECT_EQ(reader.ReadRequest(text.data(), static_cast<int>(text.size()), root), library.accepted);
    if (library.accepted) {
        EXPECT_EQ(JsonTreeDifference(root, library.root), "");
    } else {
        EXPECT_TRUE(root.isNull());
    }
    // The drop goes through the reader that filled the tree, because that reader holds the texts
    // the tree may point to. It is also called after a refusal, where the root is null already and
    // must stay so.
    reader.DropRequest(root);
    EXPECT_TRUE(root.isNull());
}

// Each row: the fast path's verdict, the library's, and the tree both build.
void RunCases(const std::vector<ReaderCase>& cases) {
    // One reader goes through the whole table, so each row also shows whether the rows before it
    // left anything that disturbs the next read.
    JsonReader reader;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value ours;
        // ReadPlain gets a tree of its own, so its verdict and result are seen without the library
        // stepping in, as happens inside Read.
        const Verdict verdict = JsonReader::ReadPlain(c.text.data(), c.text.data() + c.text.size(), ours);
        EXPECT_EQ(verdict, c.ours);
        const LibraryResult library = ParseWithLibrary(c.text);
        EXPECT_EQ(library.accepted, c.libraryAccepts);
        // The row's tree is checked against the library first. If this fails, the expectation in
        // the table is wrong; if only the comparison below fails, the fast path is.
        if (library.accepted) {
            EXPECT_EQ(Describe(library.root), c.tree);
        }
        if (verdict == Verdict::Accepted) {
            EXPECT_EQ(Describe(ours), c.tree);
            // The description shows values and kinds of numbers; this second comparison sets the
            // two trees side by side directly.
            EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        }
        // A text the fast path leaves unfinished is one the library refuses.
        if (verdict == Verdict::Unfinished) {
            EXPECT_FALSE(library.accepted);
        }
        // The reader, and the codec base that uses it, give the library's verdict in every case (texts of
        // one byte aside).
        if (c.text.size() >= 2) {
            ExpectReadAsTheLibrary(reader, c.text, library);
            ExpectRequestReadAsTheLibrary(reader, c.text, library);
            Json::Value root;
            EXPECT_EQ(CProtoParseBase::ParseJsonText(c.text.data(), static_cast<int>(c.text.size()), root),
                      c.libraryAccepts);
        }
    }
}

constexpr Verdict kYes = Verdict::Accepted;
constexpr Verdict kCut = Verdict::Unfinished;
// NotPlain is no refusal. It means that the fast path gives no judgement, and rows with it are
// accepted or refused as the library decides.
constexpr Verdict kLibrary = Verdict::NotPlain;

TEST(JsonReader, CommentsWhereTheLibraryTakesThem) {
    RunCases({
        {"a block comment before the value", R"(/* c */ {"a":"1"})", kLibrary, true, R"({"a":"1"})"},
        {"a line comment ends at LF", "// c\n[1]", kLibrary, true, "[i1]"},
        {"a line comment ends at CR", "// c\r[1]", kLibrary, true, "[i1]"},
        {"a comment between key and colon is refused", R"({"a"/*c*/:1})", kLibrary, false, ""},
        {"a comment after the colon", R"({"a":/*c*/1})", kLibrary, true, R"({"a":i1})"},
        {"a comment before a key", R"({/*c*/"a":1})", kLibrary, true, R"({"a":i1})"},
        {"a comment in an empty array is refused", "[/**/]", kLibrary, false, ""},
        {"a comment after the last element", "[1/**/]", kLibrary, true, "[i1]"},
        {"a comment after the last member", R"({"a":1/*c*/})", kLibrary, true, R"({"a":i1})"},
        {"after a comment any token separates members", R"({"a":1/*c*/ 2 "b":3})", kLibrary, true,
         R"({"a":i1,"b":i3})"},
        {"after a comment even a bad byte separates members", R"({"a":1/*c*/@"b":3})", kLibrary, true,
         R"({"a":i1,"b":i3})"},
        {"after a comment a NUL byte separates members", std::string(R"({"a":1/**/)") + '\0' + R"("b":2})",
         kLibrary, true, R"({"a":i1,"b":i2})"},
        {"after a plain member a comment separates members", R"({"a":"1"/*c*/ "x" "b":"2"})", kLibrary, true,
         R"({"a":"1","b":"2"})"},
        {"a comment is closed only by */", "/*/ 5", kLibrary, false, ""},
        {"an unclosed comment", "/* 5", kLibrary, false, ""},
        {"a slash that opens no comment", "/x 5", kLibrary, false, ""},
        {"only a comment", "// just this", kLibrary, false, ""},
    });
}

TEST(JsonReader, RootsAndWhatFollowsThem) {
    // Reading stops at the end of the root value, so "truex" is true and what follows a closing
    // bracket is ignored. A cut keyword such as "tru" could still have become valid and is
    // unfinished, while "nul!" already differs from null and goes to the library. The rows with a
    // NUL give the length explicitly, as the literal alone would end there.
    RunCases({
        {"a number root", "12", kLibrary, true, "i12"},
        {"a string root", R"("x")", kYes, true, R"("x")"},
        {"null", "null", kYes, true, "null"},
        {"false after blanks", " \t\r\nfalse", kYes, true, "false"},
        {"true followed by letters", "truex", kYes, true, "true"},
        {"a cut keyword", "tru", kCut, false, ""},
        {"a misspelt keyword", "nul!", kLibrary, false, ""},
        {"text after the value is not read", R"({"a":1}xyz)", kLibrary, true, R"({"a":i1})"},
        {"text after a plain value is not read", R"({"a":"1"}xyz)", kYes, true, R"({"a":"1"})"},
        {"a second value after a plain one is not read", R"({"a":"1"}{"b":"2"})", kYes, true, R"({"a":"1"})"},
        {"a second closing bracket is not read", "[1]]", kLibrary, true, "[i1]"},
        {"a second closing bracket after a plain array is not read", "[true]]", kYes, true, "[true]"},
        {"empty text", "", kCut, false, ""},
        {"blanks only", " \t\r\n", kCut, false, ""},
        {"a form feed is not a blank", "\f1", kLibrary, false, ""},
        {"a NUL byte ends the text", std::string("[1,\0 2]", 7), kLibrary, false, ""},
        {"a NUL byte after a plain element", std::string("[\"1\",\0 \"2\"]", 11), kLibrary, false, ""},
        {"a byte order mark is not skipped", "\xEF\xBB\xBF{}", kLibrary, false, ""},
    });
}

TEST(JsonReader, ObjectsAndArrays) {
    // Many rows come in pairs, once with a number and once with strings. The number makes the fast
    // path hand over, so the first of a pair shows what the library does and the second whether
    // the fast path does the same. A repeated name replaces the earlier value as a whole and does
    // not merge with it: {"x":"1"} followed by {"y":"2"} leaves just y. A trailing comma is
    // refused except behind a member with an empty name, where the fast path leaves the text to
    // the library.
    RunCases({
        {"a request line",
         R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})", kYes, true,
         R"({"Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"},"Version":"1"})"},
        {"a request line with blanks everywhere",
         " {\r\n \"Protocol\" :\t\"1001\" , \"ReqParam\" : { \"Codes\" : [ \"1\" , null , true ] } } ", kYes,
         true, R"({"Protocol":"1001","ReqParam":{"Codes":["1",null,true]}})"},
        {"an empty object", "{ }", kYes, true, "{}"},
        {"an empty array", "[ ]", kYes, true, "[]"},
        {"nested empty containers", R"([{},[],{"a":[]}])", kYes, true, R"([{},[],{"a":[]}])"},
        {"a trailing comma in an object", R"({"a":1,})", kLibrary, false, ""},
        {"a trailing comma after a plain member", R"({"a":"1",})", kLibrary, false, ""},
        {"a trailing comma after a member with an empty key", R"({"":1,})", kLibrary, true, R"({"":i1})"},
        {"a trailing comma after a plain member with an empty key", R"({"":"1",})", kLibrary, true,
         R"({"":"1"})"},
        {"a trailing comma in an array", "[1,]", kLibrary, false, ""},
        {"a trailing comma after a plain element", R"(["1",])", kLibrary, false, ""},
        {"a leading comma in an array", "[,1]", kLibrary, false, ""},
        {"a leading comma in an array of strings", R"([,"1"])", kLibrary, false, ""},
        {"elements without a comma", "[1 2]", kLibrary, false, ""},
        {"plain elements without a comma", R"(["1" "2"])", kLibrary, false, ""},
        {"the last of duplicate keys wins", R"({"b":1,"a":2,"b":[3]})", kLibrary, true,
         R"({"a":i2,"b":[i3]})"},
        {"the last of plain duplicate keys wins", R"({"b":"1","a":"2","b":["3"]})", kYes, true,
         R"({"a":"2","b":["3"]})"},
        {"a duplicate key replaces an object", R"({"a":{"x":1},"a":{"y":2}})", kLibrary, true,
         R"({"a":{"y":i2}})"},
        {"a plain duplicate key replaces an object", R"({"a":{"x":"1"},"a":{"y":"2"}})", kYes, true,
         R"({"a":{"y":"2"}})"},
        {"a member without a colon", R"({"a" 1})", kLibrary, false, ""},
        {"a plain member without a colon", R"({"a" "1"})", kLibrary, false, ""},
        {"a number as key", "{1:2}", kLibrary, false, ""},
        {"single quotes", "{'a':1}", kLibrary, false, ""},
        {"an escaped key", R"({"\u0041b":1})", kLibrary, true, R"({"Ab":i1})"},
        {"an escaped key of a plain member", R"({"\u0041b":"1"})", kYes, true, R"({"Ab":"1"})"},
        {"a key holding a NUL", R"({"a\u0000b":1})", kLibrary, true, R"({"a\u0000b":i1})"},
        {"a plain key holding a NUL", R"({"a\u0000b":"1"})", kYes, true, R"({"a\u0000b":"1"})"},
        {"an unclosed object", R"({"a":1)", kLibrary, false, ""},
        {"an unclosed array", "[1", kLibrary, false, ""},
    });
}

// A plain text cut anywhere: the library refuses it, and so may the fast path on its own.
TEST(JsonReader, PlainTextsThatEndBeforeTheirValue) {
    // Unfinished means that the end came while everything before it was plain. In the last two
    // rows something else comes first, a control byte or a number, and the fast path gives up
    // there before it can notice the missing end.
    RunCases({
        {"an opening brace", "{", kCut, false, ""},
        {"a cut name", R"({"Prot)", kCut, false, ""},
        {"a name without its colon", R"({"Protocol")", kCut, false, ""},
        {"a colon without its value", R"({"Protocol":)", kCut, false, ""},
        {"a cut string value", R"({"Protocol":"60)", kCut, false, ""},
        {"a value without a comma or brace", R"({"Protocol":"6006")", kCut, false, ""},
        {"a comma without the next member", R"({"Protocol":"6006", )", kCut, false, ""},
        {"a cut nested object", R"({"ReqParam":{"Password":"abc"})", kCut, false, ""},
        {"a cut keyword", R"({"a":fal)", kCut, false, ""},
        {"a cut array", R"(["1",)", kCut, false, ""},
        {"an array without its bracket", R"(["1")", kCut, false, ""},
        {"a cut short escape", R"({"a":"x\)", kCut, false, ""},
        {"a cut code point escape", R"({"a":"x\u00)", kCut, false, ""},
        {"a cut escape in a name", R"({"a\u0)", kCut, false, ""},
        {"a cut text with a bad byte before the end", "{\"a\":\"x\x01", kLibrary, false, ""},
        {"a cut text with a number", R"({"a":1)", kLibrary, false, ""},
    });
}

TEST(JsonReader, NumbersAsTheLibraryReadsThem) {
    // Any number, even a small one, is left to the library. The rows walk over the borders between
    // kinds: 9223372036854775807 is still an Int64, one more is a UInt64, and 18446744073709551616
    // no longer fits 64 bits and turns into a double. Below zero there is no middle step, so one
    // less than the smallest Int64 is a double at once.
    RunCases({
        {"a lone minus is zero", "[-]", kLibrary, true, "[i0]"},
        {"minus zero is the integer zero", "-0", kLibrary, true, "i0"},
        {"leading zeros", "[007]", kLibrary, true, "[i7]"},
        {"the largest Int64", "9223372036854775807", kLibrary, true, "i9223372036854775807"},
        {"one above it is UInt64", "9223372036854775808", kLibrary, true, "u9223372036854775808"},
        {"the largest UInt64", "18446744073709551615", kLibrary, true, "u18446744073709551615"},
        {"one above it is a double", "18446744073709551616", kLibrary, true, "d1.8446744073709552e+19"},
        {"the smallest Int64", "-9223372036854775808", kLibrary, true, "i-9223372036854775808"},
        {"one below it is a double", "-9223372036854775809", kLibrary, true, "d-9.2233720368547758e+18"},
        {"a point without digits", "1.", kLibrary, true, "d1"},
        {"a fraction", "[1.5]", kLibrary, true, "[d1.5]"},
        {"an exponent without digits", "1e", kLibrary, false, ""},
        {"a plus sign", "+1", kLibrary, true, "d1"},
        {"an overflowing exponent", "1e999", kLibrary, false, ""},
        {"minus infinity", "-Infinity", kLibrary, false, ""},
        {"not a number", "NaN", kLibrary, false, ""},
        {"a leading point", ".5", kLibrary, false, ""},
        {"a number among plain members", R"({"a":"1","n":12,"b":"2"})", kLibrary, true,
         R"({"a":"1","b":"2","n":i12})"},
    });
}

TEST(JsonReader, StringsAsTheLibraryReadsThem) {
    RunCases({
        {"the short escapes", R"("\"\\\/\b\f\n\r\t")", kYes, true, R"("\"\\/\b\f\n\r\t")"},
        {"an unknown escape", R"("\x")", kLibrary, false, ""},
        {"code points of one, two and three bytes", R"("\u0041\u00e9\u4E2D\uFFFF")", kYes, true,
         "\"A\xC3\xA9\xE4\xB8\xAD\xEF\xBF\xBF\""},
        {"the code points either side of the surrogates", R"("\ud7ff\ue000")", kYes, true,
         "\"\xED\x9F\xBF\xEE\x80\x80\""},
        {"a surrogate pair", R"("\ud83d\ude00")", kLibrary, true, "\"\xF0\x9F\x98\x80\""},
        {"a high surrogate before another escape", R"("\ud800\u0041")", kLibrary, true,
         "\"\xF0\x90\x81\x81\""},
        {"a high surrogate at the end", R"("\ud800")", kLibrary, false, ""},
        {"a high surrogate before plain text", R"("\ud800abcdef")", kLibrary, false, ""},
        {"a lone low surrogate", R"("\udc00")", kLibrary, true, "\"\xED\xB0\x80\""},
        {"a bad hex digit", R"("\u12g4")", kLibrary, false, ""},
        {"a short escape", R"("\u12")", kLibrary, false, ""},
        {"an escaped NUL", R"("a\u0000b")", kYes, true, R"("a\u0000b")"},
        {"raw control bytes", "\"a\x01\tb\"", kLibrary, true, R"("a\u0001\tb")"},
        {"a raw NUL byte", std::string("\"a\0b\"", 5), kLibrary, true, R"("a\u0000b")"},
        {"invalid UTF-8 as it is", "\"\xFF\xC3\"", kYes, true, "\"\xFF\xC3\""},
        {"UTF-8 and DEL as they are", "\"\xE4\xB8\xAD\x7F\"", kYes, true, "\"\xE4\xB8\xAD\x7F\""},
        {"an empty string", R"("")", kYes, true, R"("")"},
        {"an unclosed string", R"("abc)", kCut, false, ""},
        {"a backslash at the end", R"("abc\)", kCut, false, ""},
        {"an escaped quote at the end", R"("abc\")", kCut, false, ""},
    });
}

TEST(JsonReader, NestingUpToTheLibrarysLimit) {
    // Wraps the inner text in the given number of arrays: a depth of 2 around 1 gives [[1]].
    const auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<std::size_t>(depth), '[') + inner +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    constexpr int kPlain = JsonReader::kPlainDepth;
    struct DepthCase {
        const char* name;
        std::string text;
        Verdict ours;
        bool accepted;
    };
    // A value inside the arrays counts as a level of its own, so a string fits in one array fewer
    // than the fast path's depth. The library's limit of 1000 works alike: 1000 empty arrays pass,
    // but a number passes in 999 and not in 1000. Blanks add no level. Of the unclosed rows, 10
    // brackets reach the end of the text and are unfinished, while 5000 exceed the fast path's
    // depth before that.
    const DepthCase cases[] = {
        {"empty arrays as deep as the fast path reads", nested(kPlain, ""), kYes, true},
        {"empty arrays one deeper", nested(kPlain + 1, ""), kLibrary, true},
        {"a string as deep as the fast path reads", nested(kPlain - 1, R"("s")"), kYes, true},
        {"a string one deeper", nested(kPlain, R"("s")"), kLibrary, true},
        {"1000 empty arrays", nested(1000, ""), kLibrary, true},
        {"1001 empty arrays", nested(1001, ""), kLibrary, false},
        {"a number in 999 arrays", nested(999, "1"), kLibrary, true},
        {"a number in 1000 arrays", nested(1000, "1"), kLibrary, false},
        {"blanks in the deepest of 1000 arrays", nested(1000, " "), kLibrary, true},
        {"a comment in the deepest of 1000 arrays", nested(1000, "/**/"), kLibrary, false},
        {"arrays opened and never closed", std::string(10, '['), kCut, false},
        {"more arrays opened than the fast path reads", std::string(5000, '['), kLibrary, false},
    };
    JsonReader reader;
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value ours;
        const Verdict verdict = JsonReader::ReadPlain(c.text.data(), c.text.data() + c.text.size(), ours);
        EXPECT_EQ(verdict, c.ours);
        const LibraryResult library = ParseWithLibrary(c.text);
        EXPECT_EQ(library.accepted, c.accepted);
        if (verdict == kYes) {
            EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        }
        // Where the fast path hands over, this shows that the whole reader still reaches the
        // library's verdict, also for texts too deep for both.
        ExpectReadAsTheLibrary(reader, c.text, library);
    }
}

TEST(JsonReader, MemberNamesAsTheLibraryKeepsThem) {
    const std::string longest = "{\"" + std::string(64, 'k') + "\":1}";
    // These strings are named variables because the table below keeps only pointers to their
    // characters.
    const std::string longestTree = "{\"" + std::string(64, 'k') + "\":i1}";
    const std::string tooLong = "{\"" + std::string(65, 'k') + "\":1}";
    const std::string tooLongTree = "{\"" + std::string(65, 'k') + "\":i1}";
    RunCases({
        {"an escaped and a plain spelling are one member", R"({"Market":"1","\u004Darket":"2"})", kYes, true,
         R"({"Market":"2"})"},
        {"a name and the same name with a NUL after it are two", R"({"a":1,"a\u0000":2})", kLibrary, true,
         R"({"a":i1,"a\u0000":i2})"},
        {"a plain name and the same name with a NUL after it are two", R"({"a":"1","a\u0000":"2"})", kYes,
         true, R"({"a":"1","a\u0000":"2"})"},
        {"a name that begins another", R"({"Num":1,"Nu":2,"Numb":3})", kLibrary, true,
         R"({"Nu":i2,"Num":i1,"Numb":i3})"},
        {"a plain name that begins another", R"({"Num":"1","Nu":"2","Numb":"3"})", kYes, true,
         R"({"Nu":"2","Num":"1","Numb":"3"})"},
        {"the same names in nested objects", R"({"a":{"a":{"a":1}},"b":[{"a":2}]})", kLibrary, true,
         R"({"a":{"a":{"a":i1}},"b":[{"a":i2}]})"},
        {"the same plain names in nested objects", R"({"a":{"a":{"a":"1"}},"b":[{"a":"2"}]})", kYes, true,
         R"({"a":{"a":{"a":"1"}},"b":[{"a":"2"}]})"},
        {"an empty name beside others", R"({"":1,"x":2})", kLibrary, true, R"({"":i1,"x":i2})"},
        {"an empty plain name beside others", R"({"":"1","x":"2"})", kYes, true, R"({"":"1","x":"2"})"},
        {"a name of 64 bytes", longest, kLibrary, true, longestTree.c_str()},
        {"a name of 65 bytes", tooLong, kLibrary, true, tooLongTree.c_str()},
    });
}

// The tree's strings and member names do not point into the text, nor into a tree that is gone.
TEST(JsonReader, ATreeOutlivesItsTextAndItsCopies) {
    // Declared outside the block so that it survives the text and the tree it is copied from.
    Json::Value copy;
    {
        auto text = std::make_unique<std::string>(
            R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})");
        auto root = std::make_unique<Json::Value>();
        ASSERT_EQ(JsonReader::ReadPlain(text->data(), text->data() + text->size(), *root), kYes);
        copy = *root;
        // The text is overwritten before it is freed. A pointer left into it would then most
        // likely show x's, where freed memory might still hold the old characters and let the test
        // pass by luck.
        text->assign(text->size(), 'x');
        text.reset();
        root.reset();
    }
    EXPECT_EQ(
        Describe(copy),
        R"({"Protocol":"1002","ReqParam":{"Market":"1","Num":"10","StockCode":"00700"},"Version":"1"})");
    // Look-ups by name depend on the stored names as well as on the values, so they would fail if
    // the names had gone with the text.
    EXPECT_EQ(copy["ReqParam"]["StockCode"].asString(), "00700");
    EXPECT_TRUE(copy.isMember("Version"));
}

// Readers on several threads at once, each its own, each get the library's tree, by the fast path and by the
// library's reader alike.
TEST(JsonReader, ReadersOnSeveralThreadsAtOnce) {
    // Two texts with the same 200 names: string values keep the first on the fast path, and bare
    // numbers send the second to the library's reader.
    std::string plain = "{";
    std::string numbers = "{";
    for (int i = 0; i < 200; ++i) {
        if (i != 0) {
            plain += ',';
            numbers += ',';
        }
        plain += "\"race" + std::to_string(i) + "\":\"" + std::to_string(i) + "\"";
        numbers += "\"race" + std::to_string(i) + "\":" + std::to_string(i);
    }
    plain += '}';
    numbers += '}';
    // Both reference trees are finished before the threads start and are only read afterwards, so
    // the threads can share them without a lock.
    const LibraryResult plainTree = ParseWithLibrary(plain);
    const LibraryResult numbersTree = ParseWithLibrary(numbers);
    ASSERT_TRUE(plainTree.accepted);
    ASSERT_TRUE(numbersTree.accepted);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    // Sized before the threads start, so the vector never moves, and each thread writes only to
    // its own element. The assertions wait until after the join.
    std::vector<std::string> differences(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread's number is captured by value because the loop goes on counting while the
        // thread runs; the rest is shared by reference and outlives the threads.
        threads.emplace_back([&, t] {
            JsonReader reader;
            for (int round = 0; round < kRounds && differences[t].empty(); ++round) {
                // Neighbouring threads start on different texts: in round 0 thread 0 reads the
                // strings and thread 1 the numbers. Each thread then alternates, so both ways of
                // reading can run at the same time.
                const bool odd = (round + t) % 2 != 0;
                const std::string& text = odd ? numbers : plain;
                Json::Value ours;
                if (!reader.Read(text.data(), static_cast<int>(text.size()), ours)) {
                    differences[t] = "refused";
                    return;
                }
                differences[t] = JsonTreeDifference(ours, odd ? numbersTree.root : plainTree.root);
            }
        });
    }
    // Every thread has to be joined before the results are looked at, and a std::thread destroyed
    // without a join would end the program.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(differences[t], "") << "thread " << t;
}

// An object of many members, read twice by one reader: the library's tree each time.
TEST(JsonReader, AWideObjectReadsAsTheLibrary) {
    // 3000 members with string values, so width alone is tested and the fast path has no other
    // reason to give up.
    std::string text = "{";
    for (int i = 0; i < 3000; ++i) {
        if (i != 0) text += ',';
        text += "\"many" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    }
    text += '}';
    const LibraryResult library = ParseWithLibrary(text);
    ASSERT_TRUE(library.accepted);
    Json::Value plain;
    EXPECT_EQ(JsonReader::ReadPlain(text.data(), text.data() + text.size(), plain), kYes);
    JsonReader reader;
    // The second pass uses the same reader with a fresh root, so it meets whatever the reader kept
    // from the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Json::Value ours;
        ASSERT_TRUE(reader.Read(text.data(), static_cast<int>(text.size()), ours));
        EXPECT_EQ(JsonTreeDifference(ours, library.root), "");
        EXPECT_EQ(ours["many2999"].asString(), "v2999");
    }
}

// An object of count members "m<i>" in the order given by step, the member at nestAt an object of three.
std::string WideObject(int count, int step, int nestAt) {
    std::string text = "{";
    for (int n = 0; n < count; ++n) {
        // The step must share no factor with the count, or names would repeat and others be
        // missing. With 40 members and a step of 7 the order is m0, m7, m14, m21, m28, m35, m2 and
        // so on until each has come once.
        const int i = (n * step) % count;
        if (n != 0) text += ',';
        text += "\"m" + std::to_string(i) + "\":";
        text += i == nestAt ? R"({"x":1,"y":{"z":2},"w":3})" : std::to_string(i);
    }
    return text + "}";
}

// One text after another through one reader into one root, as the plug-in reads its requests: each text
// gets the library's verdict and, when accepted, the library's tree, whatever the texts before it left.
TEST(JsonReader, OneReaderReadsEveryTextOfASequenceAsTheLibrary) {
    // The length of 19 counts the NUL inside the first string; without it the text would end
    // there.
    const std::string nul("{\"a\":\"x\0y\",\"b\":\"z\"}", 19);
    // Each sequence changes one thing between texts that a reused reader or root could get wrong:
    // the set of members, the kind of a value, the length of a string at the same place, or the
    // order of a wide object. Refused texts stand between good ones to show that a half-read tree
    // does not reach the next result.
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
        {"a refused long text between two",
         {R"({"a":"x","b":{"c":"d"}})", R"({"a":")" + std::string(5000, 'y') + R"(","b":{"c":)",
          R"({"a":"z","b":{"c":"e"}})"}},
        {"a text the library reads between two",
         {R"({"a":"x","n":1})", R"({"a":"y","n":1.5})", R"({"a":"z","b":"w"})"}},
        {"escaped and NUL strings",
         {R"({"a":"\u0041\u00e9\ud83d\ude00\n","b":"plain"})", R"({"a":"plain","b":"\"q\""})",
          R"({"a":"\u0000tail"})", nul, R"({"a":"after","b":""})"}},
        {"strings at the place of an earlier string",
         {R"({"a":"xy","b":"1"})", R"({"a":"zw","b":"1"})", R"({"a":"z","b":"12"})", R"({"a":"zwv","b":"1"})",
          R"({"a":"zwv","b":1})", R"({"a":"\u0041w","b":"1"})", R"({"a":"q\u0000","b":"1"})"}},
        {"escaped and empty names", {R"({"\u0041":1,"":2})", R"({"A":3})", R"({"":{"":""}})"}},
        {"objects wider than a few members",
         {WideObject(40, 1, 35), WideObject(40, 7, 35), WideObject(30, 11, 3), WideObject(45, 1, 44),
          WideObject(45, 13, 0)}},
    };
    // A root read into again is discarded by the reader; the plug-in reads requests, dropping the tree after
    // each.
    enum class Road { Read, ReadDiscarded, Request };
    for (const Road road : {Road::Read, Road::ReadDiscarded, Road::Request}) {
        for (const auto& [name, texts] : sequences) {
            SCOPED_TRACE(std::string(name) + (road == Road::ReadDiscarded ? ", discarded after each"
                                              : road == Road::Request     ? ", read as requests"
                                                                          : ""));
            // Reader and root are new for each sequence and each way of reading but are kept
            // between its texts, since what is tested is how one text affects the next.
            JsonReader reader;
            Json::Value root;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(i);
                const std::string& text = texts[i];
                // The library parses each text into a fresh tree, so the reference carries nothing
                // over from the text before.
                const LibraryResult library = ParseWithLibrary(text);
                const int length = static_cast<int>(text.size());
                const bool read = road == Road::Request ? reader.ReadRequest(text.data(), length, root)
                                                        : reader.Read(text.data(), length, root);
                // A wrong verdict ends the test here, because later texts would then start from a
                // state that the sequence does not intend.
                ASSERT_EQ(read, library.accepted);
                if (library.accepted) {
                    EXPECT_EQ(JsonTreeDifference(root, library.root), "");
                } else {
                    EXPECT_TRUE(root.isNull());
                }
                // Here each text starts from an emptied root. With plain Read the root still holds
                // the previous tree and the reader has to replace it.
                if (road == Road::ReadDiscarded) JsonReader::Discard(root);
            }
            // This comes once, after the last text, so each ReadRequest in the loop meets the root
            // just as the one before left it.
            if (road == Road::Request) reader.DropRequest(root);
        }
    }
}

// The texts of every string and member name in the tree, one after another.
std::string TextsOf(const Json::Value& node) {
    const char* begin = nullptr;
    const char* end = nullptr;
    // A string has no members, so its own text is the whole answer. The pointer pair keeps
    // embedded NULs, and a wiped string therefore still yields its zero bytes to be checked.
    if (node.isString() && node.getString(&begin, &end)) return std::string(begin, end);
    std::string all;
    if (!node.isObject() && !node.isArray()) return all;
    // The tree is walked by iterator and not by name, so it can still be gone through once the
    // names themselves have been overwritten.
    for (auto member = node.begin(); member != node.end(); ++member) {
        const char* name = member.memberName(&end);
        // Array elements have no name and give a null pointer here; only their values are added.
        if (name != nullptr) all.append(name, end);
        all += TextsOf(*member);
    }
    return all;
}

// Once wiped, no string or member name of the tree holds a byte of the line's secret, however the line was
// read; the secret here has no key that a handler would know to wipe. Every byte of them is zero, and a
// discarded tree is empty.
TEST(JsonReader, AWipedTreeHoldsNoByteOfItsLine) {
    // The NUL is added as a single character so that the string keeps it and the text behind it.
    // The secret stands after the NUL, where a wipe that took it for the end of the string would
    // miss it.
    const std::string nul = std::string(R"({"Protocol":"6006","Note":"x)") + '\0' + R"(hunter2zqx"})";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain", R"({"Protocol":"6006","ReqParam":{"Note":"hunter2zqx"}})"},
        {"escaped", R"({"Protocol":"6006","ReqParam":{"Note":"hunter\u0032zqx"}})"},
        {"in an array", R"({"Protocol":"6006","ReqParam":{"Notes":["a","hunter2zqx"]}})"},
        {"as a member name", R"({"Protocol":"6006","ReqParam":{"hunter2zqx":"1"}})"},
        {"as an escaped member name", R"({"Protocol":"6006","ReqParam":{"hunter\u0032zqx":"1"}})"},
        {"holding a NUL", nul},
        {"read by the library", R"({"Protocol":"6006","ReqParam":{"Note":"hunter2zqx","Price":1.5}})"},
        {"a member name read by the library", R"({"Protocol":"6006","ReqParam":{"hunter2zqx":1.5}})"},
        {"a string root", R"("hunter2zqx" and more)"},
    };
    JsonReader reader;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        Json::Value root;
        ASSERT_TRUE(reader.Read(text.data(), static_cast<int>(text.size()), root));
        // Makes sure that the secret was in the tree to begin with; otherwise the check after the
        // wipe would prove nothing.
        ASSERT_NE(TextsOf(root).find("hunter2zqx"), std::string::npos);
        JsonReader::Wipe(root);
        const std::string texts = TextsOf(root);
        // Holds for harmless strings such as "6006" as well, since the wipe does not pick by name.
        // An emptied string would pass too, as it has no byte other than zero.
        EXPECT_EQ(texts.find_first_not_of('\0'), std::string::npos);
        JsonReader::Discard(root);
        EXPECT_TRUE(root.isNull());
        // The same through the request read, whose texts the reader keeps unless the tree has to own them.
        ASSERT_TRUE(reader.ReadRequest(text.data(), static_cast<int>(text.size()), root));
        ASSERT_NE(TextsOf(root).find("hunter2zqx"), std::string::npos);
        // Unlike Wipe, this is called on the reader itself, as the strings of a request tree may
        // lie in the reader's memory. It comes before the drop, while the tree still leads to
        // them.
        reader.WipeRequest(root);
        EXPECT_EQ(TextsOf(root).find_first_not_of('\0'), std::string::npos);
        reader.DropRequest(root);
        EXPECT_TRUE(root.isNull());
    }
}

}  // namespace
