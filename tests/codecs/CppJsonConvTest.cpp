/*
 * Pins down how CppJsonConv reads and writes members and elements of a JSON tree. Table-driven
 * tests wrap a piece of JSON text in an object, run the getters on it and compare both the
 * returned flag and the output value. The setter tests build a tree and compare its serialised
 * text. The member tests hold FindMember against jsoncpp's own lookup, node by node.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codecs/JsonTreeObjects.h"
#include "selvane/codecs/CppJsonConv.h"
#include "support/CodecTestKit.h"

namespace {

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// One JSON text with the outcome expected from both integer getters. The values matter even where
// read is false: a failed read must set the output to 0.
struct IntCase {
    const char* member;  // JSON text of the member "V", or nullptr for a missing member
    bool read;
    std::int64_t value32;
    std::int64_t value64;
};

// Text is read as optional white space, one optional sign and digits, up to the first character
// that does not fit; without digits the value is 0 but the read still succeeds. Values out of
// range stick to the nearest limit: 4294968297 is 2^32 + 1001 and must give kMax32, not the 1001
// left by cutting it to 32 bits. Booleans read as 0, while real JSON numbers are refused.
const IntCase kIntCases[] = {
    {R"("1")", true, 1, 1},
    {R"("1a")", true, 1, 1},
    {R"("12abc")", true, 12, 12},
    {R"("  -12")", true, -12, -12},
    {R"("\t\n+7")", true, 7, 7},
    {R"("-0")", true, 0, 0},
    {R"("007")", true, 7, 7},
    {R"("abc")", true, 0, 0},
    {R"("")", true, 0, 0},
    {R"(" ")", true, 0, 0},
    {R"("+-5")", true, 0, 0},
    {R"("- 5")", true, 0, 0},
    {R"("1 2")", true, 1, 1},
    {R"("\u00005")", true, 0, 0},
    {R"("5\u00006")", true, 5, 5},
    {R"("１２")", true, 0, 0},
    {"true", true, 0, 0},
    {"false", true, 0, 0},
    {R"("2147483647")", true, kMax32, 2147483647},
    {R"("2147483648")", true, kMax32, 2147483648},
    {R"("-2147483648")", true, kMin32, -2147483648LL},
    {R"("-2147483649")", true, kMin32, -2147483649LL},
    {R"("4294968297")", true, kMax32, 4294968297LL},
    {R"("-4294968297")", true, kMin32, -4294968297LL},
    {R"("12345678901")", true, kMax32, 12345678901LL},
    {R"("9223372036854775807")", true, kMax32, kMax64},
    {R"("9223372036854775808")", true, kMax32, kMax64},
    {R"("-9223372036854775808")", true, kMin32, kMin64},
    {R"("-9223372036854775809")", true, kMin32, kMin64},
    {R"("99999999999999999999999999")", true, kMax32, kMax64},
    {"1", false, 0, 0},
    {"-1", false, 0, 0},
    {"1.5", false, 0, 0},
    {"null", false, 0, 0},
    {"[1]", false, 0, 0},
    {"{}", false, 0, 0},
    {R"({"V":"1"})", false, 0, 0},
    {nullptr, false, 0, 0},
};

// The member is pasted in unquoted, so it must be valid JSON by itself: "1" without inner quotes
// gives {"V":1}, a number. A null pointer gives an object with another member, so that the lookup
// misses in an object that is not empty.
Json::Value ObjectWith(const char* member) {
    return ParseText(member == nullptr ? std::string(R"({"W":"1"})")
                                       : std::string(R"({"V":)") + member + "}");
}

TEST(CppJsonConvInt, ReadsDecimalTextLikeTheWideRuntimeConversion) {
    for (const IntCase& c : kIntCases) {
        const Json::Value object = ObjectWith(c.member);
        const CppJsonConv conv(object);
        // 99 is no expected value in the table, so an output left untouched shows up as a failure.
        std::int32_t v32 = 99;
        std::int64_t v64 = 99;
        const char* name = c.member == nullptr ? "(missing)" : c.member;
        EXPECT_EQ(conv.GetInt("V", v32), c.read) << name;
        EXPECT_EQ(v32, c.value32) << name;
        EXPECT_EQ(conv.GetInt64("V", v64), c.read) << name;
        EXPECT_EQ(v64, c.value64) << name;
    }
}

// The expected text is a std::string because one case has a zero byte inside, where a plain C
// string would end.
struct TextCase {
    const char* member;
    bool read;
    std::string text;
};

// Strings come back unchanged, leading zeros and embedded zero bytes included, and booleans as
// "true" or "false". Numbers, null, arrays, objects and a missing member are refused.
const TextCase kTextCases[] = {
    {R"("00700")", true, "00700"},
    {R"("参数错误！")", true, "参数错误！"},
    {R"("\u53c2")", true, "参"},
    {R"("")", true, ""},
    {"true", true, "true"},
    {"false", true, "false"},
    {R"("a\u0000b")", true, std::string("a\0b", 3)},
    {"12", false, ""},
    {"0.5", false, ""},
    {"null", false, ""},
    {"[]", false, ""},
    {"{}", false, ""},
    {nullptr, false, ""},
};

TEST(CppJsonConvText, ReadsOnlyStringsAndBooleans) {
    for (const TextCase& c : kTextCases) {
        const Json::Value object = ObjectWith(c.member);
        const CppJsonConv conv(object);
        // A refused read must clear this old text, not keep it.
        std::string text = "old";
        const char* name = c.member == nullptr ? "(missing)" : c.member;
        EXPECT_EQ(conv.GetString("V", text), c.read) << name;
        EXPECT_EQ(text, c.text) << name;
    }
}

// The same variable serves all three reads, so the failing one on the number "C" must wipe the "x"
// left by "B". Unlike GetString, the wide getter drops what follows a zero byte.
TEST(CppJsonConvText, WideTextIsConvertedFromUtf8AndStopsAtAZeroByte) {
    const Json::Value object = ParseText(R"({"A":"腾讯控股","B":"x\u0000y","C":5})");
    const CppJsonConv conv(object);
    std::wstring text = L"old";
    EXPECT_TRUE(conv.GetWString("A", text));
    EXPECT_EQ(text, L"腾讯控股");
    EXPECT_TRUE(conv.GetWString("B", text));
    EXPECT_EQ(text, L"x");
    EXPECT_FALSE(conv.GetWString("C", text));
    EXPECT_EQ(text, L"");
}

// A member holding null counts as absent, while one holding 0 is present. An empty or null name
// and a value that is no object give false.
TEST(CppJsonConvMember, PresenceNeedsAnObjectAndANonNullMember) {
    const Json::Value object = ParseText(R"({"a":null,"b":0})");
    EXPECT_FALSE(CppJsonConv::HasMember(object, "a"));
    EXPECT_TRUE(CppJsonConv::HasMember(object, "b"));
    EXPECT_FALSE(CppJsonConv::HasMember(object, "c"));
    EXPECT_FALSE(CppJsonConv::HasMember(object, ""));
    EXPECT_FALSE(CppJsonConv::HasMember(object, nullptr));
    EXPECT_FALSE(CppJsonConv::HasMember(ParseText("[1,2]"), "a"));
    EXPECT_FALSE(CppJsonConv::HasMember(ParseText(R"("text")"), "a"));
}

// The root starts as null and turns into an object with the first write. The refused empty name
// must leave no trace, which the comparison of the whole serialised text proves.
TEST(CppJsonConvWrite, IntegersBecomeDecimalStrings) {
    Json::Value root;
    CppJsonConv conv(root);
    EXPECT_TRUE(conv.SetInt("A", -1));
    EXPECT_TRUE(conv.SetInt("B", kMin32));
    EXPECT_TRUE(conv.SetInt64("C", kMin64));
    EXPECT_TRUE(conv.SetInt64("D", 12345678901LL));
    EXPECT_TRUE(conv.SetWString("E", L"腾讯"));
    EXPECT_TRUE(conv.SetString("F", ""));
    EXPECT_FALSE(conv.SetInt("", 1));
    EXPECT_EQ(WireText(root), R"({"A":"-1","B":"-2147483648","C":"-9223372036854775808","D":"12345678901",)"
                              R"("E":"腾讯","F":""})");
}

// A refused write must also leave the value as it was: the array stays empty and the text stays
// "x".
TEST(CppJsonConvWrite, MembersGoOnlyIntoNullOrObjectValues) {
    Json::Value array(Json::arrayValue);
    Json::Value text("x");
    EXPECT_FALSE(CppJsonConv(array).SetInt("A", 1));
    EXPECT_FALSE(CppJsonConv(text).SetString("A", "y"));
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(text.asString(), "x");
}

// The request tree reaches the codecs as const: a conversion over it reads and never writes.
TEST(CppJsonConvWrite, AValueGivenAsConstIsNeverWritten) {
    // A null value that may be changed accepts members, as the integer test above shows, so the
    // refusals here come from constness alone.
    const Json::Value empty;
    const Json::Value array(Json::arrayValue);
    EXPECT_FALSE(CppJsonConv(empty).SetInt("A", 1));
    EXPECT_FALSE(CppJsonConv(empty).SetString("A", "y"));
    EXPECT_FALSE(CppJsonConv(array).SetArrInt(0, 1));
    EXPECT_FALSE(CppJsonConv(array).SetArrString(0, "y"));
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(array.empty());
}

TEST(CppJsonConvArray, ElementsAreJsonIntegersAndStrings) {
    // 5.0 is refused as an integer because it is held as a real number, and 18446744073709551615
    // because it exceeds the signed 64-bit range. A boolean element is not text, although
    // GetString accepts a boolean member. Indexes 8 and -1 lie just outside the eight elements.
    const Json::Value array = ParseText(R"([5, -7, 5.0, "5", 18446744073709551615, "s", true, null])");
    const CppJsonConv conv(array);
    struct {
        int index;
        bool integer;
        std::int64_t value;
        bool text;
    } const cases[] = {
        {0, true, 5, false},  {1, true, -7, false},  {2, false, 0, false}, {3, false, 0, true},
        {4, false, 0, false}, {5, false, 0, true},   {6, false, 0, false}, {7, false, 0, false},
        {8, false, 0, false}, {-1, false, 0, false},
    };
    for (const auto& c : cases) {
        std::int64_t value = 99;
        std::string text = "old";
        EXPECT_EQ(conv.GetArrInt64(c.index, value), c.integer) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
        EXPECT_EQ(conv.GetArrString(c.index, text), c.text) << c.index;
    }
}

// Integers become JSON numbers in an array, whereas SetInt and SetInt64 store them as strings in
// an object. The negative index is refused without adding an element, and an object does not take
// elements.
TEST(CppJsonConvArray, SettersBuildAnArrayFromNull) {
    Json::Value array;
    CppJsonConv conv(array);
    EXPECT_TRUE(conv.SetArrInt(0, -3));
    EXPECT_TRUE(conv.SetArrInt64(1, 12345678901LL));
    EXPECT_TRUE(conv.SetArrString(2, "a"));
    EXPECT_TRUE(conv.SetArrWString(3, L"股"));
    EXPECT_FALSE(conv.SetArrInt(-1, 1));
    EXPECT_EQ(WireText(array), R"([-3,12345678901,"a","股"])");

    Json::Value object(Json::objectValue);
    EXPECT_FALSE(CppJsonConv(object).SetArrInt(0, 1));
}

// Names asked of every object: those of the requests, prefixes and extensions of them, and names no text has.
const std::vector<std::string> kProbes = {
    "Version", "Protocol", "ReqParam", "Market", "StockCode", "Stock", "StockCodeX", "Num", "Orders", "Id",
    "x",       "y",        "z",        "A",      "B",         "m1",    "m10",        "m63", "Absent"};

// What the library finds in the tree itself.
const Json::Value* LibraryMember(const Json::Value& object, const std::string& key) {
    // jsoncpp's find takes the name as a begin and end pointer, the end being one past the last
    // character.
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    // Null members are folded into "not found", to match the rule that FindMember is held to.
    return member != nullptr && !member->isNull() ? member : nullptr;
}

// WideRequest(2) gives {"Protocol":"6003","ReqParam":{"m0":"1","m1":"1"}}. With 63 members the
// names end at m62, so of the probes "m1" and "m10" hit, one being a prefix of the other, and
// "m63" just misses.
std::string WideRequest(int members) {
    std::string text = R"({"Protocol":"6003","ReqParam":{)";
    for (int i = 0; i < members; ++i) text += (i == 0 ? "\"m" : ",\"m") + std::to_string(i) + "\":\"1\"";
    return text + "}}";
}

// A root holding an array of count objects with a member each.
std::string ObjectArray(int count) {
    // ObjectArray(2) gives {"Orders":[{"Id":"0"},{"Id":"1"}]}: equal names in sibling objects,
    // where a lookup must not stray into a neighbour.
    std::string text = R"({"Orders":[)";
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? R"({"Id":")" : R"(,{"Id":")") + std::to_string(i) + "\"}";
    return text + "]}";
}

// Every probe of every object of a request tree finds the member the library finds in that tree.
TEST(CppJsonConvMember, LookUpsFindWhatTheLibraryFindsInTheTree) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The shapes are chosen to mislead a lookup: absent bodies, nested and empty objects, null
    // members and a repeated name. The escaped name decodes to "A", which is among the probes, so
    // names must be compared in decoded form.
    const std::vector<Case> cases = {
        {"a request",
         R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})"},
        {"a request whose body is no object", R"({"Protocol":"1001","ReqParam":"flat"})"},
        {"objects in arrays and an empty object",
         R"({"Protocol":"6100","ReqParam":{"Orders":[{"Id":"1"},{"Id":"2","x":{}}],"y":{}}})"},
        {"members that are null, numbers and booleans",
         R"({"Protocol":null,"ReqParam":{"Num":10,"Market":true,"x":null}})"},
        {"many members", WideRequest(63)},
        {"many objects", ObjectArray(16)},
        {"a name given twice, an object each time", R"({"A":{"x":"1","y":"2"},"A":{"z":"3"}})"},
        {"an escaped name", R"({"Protocol":"1001","\u0041":{"x":"1"}})"},
        {"a number the library reads", R"({"Protocol":"1001","ReqParam":{"Num":1.5,"x":"1"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value root = ParseText(c.text);
        std::vector<const Json::Value*> objects;
        CollectJsonObjects(root, objects);
        // Without any object the loops below would pass without checking anything.
        ASSERT_FALSE(objects.empty());
        for (const Json::Value* object : objects) {
            for (const std::string& key : kProbes) {
                SCOPED_TRACE(key);
                // Pointers are compared, so the result has to be the very node in the tree; an
                // equal copy would fail.
                EXPECT_EQ(CppJsonConv::FindMember(*object, key.c_str()), LibraryMember(*object, key));
            }
        }
    }
}

// A tree changed after it was read is searched as it is now.
TEST(CppJsonConvMember, LookUpsSeeATreeChangedAfterItWasRead) {
    Json::Value root = ParseText(R"({"Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})");
    // "Market" was there when the text was parsed and "Num" was not, so an answer based on the
    // tree as first read would fail both checks.
    root["ReqParam"].removeMember("Market");
    root["ReqParam"]["Num"] = "10";
    EXPECT_EQ(CppJsonConv::FindMember(root["ReqParam"], "Market"), nullptr);
    EXPECT_EQ(CppJsonConv::FindMember(root["ReqParam"], "Num"), &root["ReqParam"]["Num"]);
}

}  // namespace
