// The count of the JSON values a request line holds, held against the values of the tree the JSON library
// reads from the same text wherever the library reads one: strings that hold commas, brackets and escapes,
// comments, nested and empty containers, text after the first value; then where the count stops and where
// the bound lies.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <ostream>
#include <string>

#include "selvane/codecs/JsonReader.h"
#include "selvane/frame/RequestValueBound.h"

namespace {

// Larger than the number of values any text can hold, so with this limit the count never stops
// early.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// The members and elements of a tree, at every depth.
std::size_t TreeValues(const Json::Value& value) {
    // The root itself is left out, so a scalar or an empty container gives 0. A child adds one for
    // itself and then its own descendants: {"a":[1,2]} gives 1 for a and 2 for its elements, 3 in
    // all.
    std::size_t count = 0;
    if (value.isArray() || value.isObject()) {
        for (const Json::Value& child : value) count += 1 + TreeValues(child);
    }
    return count;
}

// The tree the library reads from text, with the settings of the plug-in's requests; false when it fails.
bool LibraryReads(const std::string& text, Json::Value& root) {
    // Text after the first value must not make the read fail, as
    // TextAfterTheFirstValueIsNotCounted relies on it. The error text is dropped, since the tests
    // look at success and the tree alone.
    const std::unique_ptr<Json::CharReader> reader = JsonReader::MakeLibraryReader();
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// How the library's tree relates to the count.
enum class Library {
    SameCount,  // it reads the text into a tree of exactly the counted values
    Fewer,      // it reads a tree of fewer values (a key given twice is kept once)
    Refuses,    // it reads no tree: the count only has to be cheap
};

struct CountCase {
    const char* name;
    std::string text;
    std::size_t values;
    Library library;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CountCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

class ValueCount : public testing::TestWithParam<CountCase> {};

TEST_P(ValueCount, CountsTheMembersAndElementsAsTheLibraryReadsThem) {
    const CountCase& c = GetParam();
    // A wrong count does not end the test, so the library's answer for the same text is still
    // checked.
    EXPECT_EQ(CountJsonValues(c.text, kNoLimit), c.values);
    Json::Value root;
    const bool read = LibraryReads(c.text, root);
    switch (c.library) {
        case Library::SameCount:
            ASSERT_TRUE(read);
            EXPECT_EQ(TreeValues(root), c.values);
            break;
        case Library::Fewer:
            ASSERT_TRUE(read);
            // For {"a":1,"a":2} the count is 2 while the tree keeps one member, so equality cannot
            // be asked for here.
            EXPECT_LT(TreeValues(root), c.values);
            break;
        case Library::Refuses:
            EXPECT_FALSE(read);
            break;
    }
}

// In NestedContainersCountAtEveryDepth the values are a, b, 1, [2,3], 2, 3, the object around c,
// c, d, [[]] and [], 11 in all. A comma counts the value due after it even if none comes, so
// "[1,2," and "[1,2,]" both give 3. The case names become part of the test names, so they must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueCount,
    testing::Values(
        CountCase{"EmptyObjectHoldsNone", "{}", 0, Library::SameCount},
        CountCase{"EmptyArrayHoldsNone", "[]", 0, Library::SameCount},
        CountCase{"EmptyContainersWithBlanksInsideHoldNone", "[ \t ]", 0, Library::SameCount},
        CountCase{"EmptyContainersAreValuesOfTheirParent", "[[],{},[ ],{ }]", 4, Library::SameCount},
        CountCase{"RequestHeaderMembers", R"({"Protocol":"1001","Version":"1"})", 2, Library::SameCount},
        CountCase{"NumbersAndLiterals", "[1,-2.5e3,true,false,null]", 5, Library::SameCount},
        CountCase{"NestedContainersCountAtEveryDepth", R"({"a":{"b":[1,[2,3],{"c":{}}]},"d":[[[]]]})", 11,
                  Library::SameCount},
        CountCase{"FirstElementIsAContainer", R"([{"a":1},[2],3])", 5, Library::SameCount},
        CountCase{"CommasAndBracketsInsideStrings", R"({"a":"x,y]}[{,","b":[",", "]", "}"]})", 5,
                  Library::SameCount},
        CountCase{"CommasAndBracketsInsideKeys", R"({"a,b":1,"c]d":[],"{":{}})", 3, Library::SameCount},
        CountCase{"EscapedQuoteDoesNotEndTheString", R"(["a\",b", "c"])", 2, Library::SameCount},
        CountCase{"EscapedBackslashBeforeTheClosingQuote", R"(["a\\", ",", "b\\\\"])", 3, Library::SameCount},
        CountCase{"EscapedQuoteAfterEscapedBackslash", R"(["\\\",]", 1])", 2, Library::SameCount},
        CountCase{"OddRunOfBackslashesEscapesTheQuote", R"(["\\\\\\\"a,b", 2])", 2, Library::SameCount},
        CountCase{"EscapedQuotesOneAfterTheOther", R"(["\"\"", "\",\"", 3])", 3, Library::SameCount},
        CountCase{"UnicodeEscapesOfCommaAndQuote", R"(["\u002c\u0022\u005d", "\uD83D\uDE00"])", 2,
                  Library::SameCount},
        CountCase{"OtherEscapes", R"(["\/\b\f\n\r\t", "]"])", 2, Library::SameCount},
        CountCase{"BlanksEverywhere", " \t[ 1 ,\t2 , { \"a\" : 3 } ]\t", 4, Library::SameCount},
        CountCase{"BlockCommentWithQuoteCommasAndBrackets", R"([1, /* ", ] , [ */ 2 /**/, 3])", 3,
                  Library::SameCount},
        CountCase{"CommentsBeforeTheRootAndAfterAnOpening", R"(/* [1,2] */ [ /* , */ 7])", 1,
                  Library::SameCount},
        CountCase{"LineCommentToTheEndOfTheText", R"({"a":[1,2]} // ,,,[)", 3, Library::SameCount},
        CountCase{"LineCommentInsideEndsAtTheLineEnd", "[1, // ] , [\n 2]", 2, Library::SameCount},
        CountCase{"SlashesInsideStringsAreNoComment", R"(["/*", "*/", "//"])", 3, Library::SameCount},
        CountCase{"TextAfterTheFirstValueIsNotCounted", R"({"a":1} [1,2,3] , , ,)", 1, Library::SameCount},
        CountCase{"AStringRootHoldsNone", R"("a,b,[c]")", 0, Library::SameCount},
        CountCase{"ANumberRootHoldsNone", "12 [1,2]", 0, Library::SameCount},
        CountCase{"KeyGivenTwiceCountsTwice", R"({"a":1,"a":2})", 2, Library::Fewer},
        CountCase{"UnfinishedArrayCountsTheValueItAwaits", "[1,2,", 3, Library::Refuses},
        CountCase{"UnfinishedString", R"(["a,b,c)", 1, Library::Refuses},
        CountCase{"ByteOrderMarkBeforeTheRoot", "\xEF\xBB\xBF[1,2,3]", 0, Library::Refuses},
        CountCase{"TrailingCommaCounts", "[1,2,]", 3, Library::Refuses}),
    [](const auto& info) { return info.param.name; });

std::string ArrayOf(std::size_t elements, const std::string& element) {
    std::string text = "[";
    for (std::size_t i = 0; i < elements; ++i) {
        // The comma goes before each element but the first, because a trailing one would count as
        // a further value and make the library refuse the text. Zero elements give "[]".
        if (i != 0) text += ',';
        text += element;
    }
    return text + "]";
}

// A snapshot request for stocks of one market.
std::string SnapshotLine(std::size_t stocks) {
    // Version, Protocol, ReqParam and StockArr are four values, and each stock adds three: its
    // object and two members. A line thus holds 4 + 3 * stocks values, 180004 for 60000 stocks.
    return R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":)" +
           ArrayOf(stocks, R"({"Market":"1","StockCode":"00700"})") + "}}";
}

struct LimitCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::size_t counted;
};
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class ValueCountLimit : public testing::TestWithParam<LimitCase> {};

// A result of limit + 1 means "more than the limit", not the total: 1000 elements with limit 10
// give 11. A text within the limit gives its exact count.
TEST_P(ValueCountLimit, StopsOnePastTheLimit) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(CountJsonValues(c.text, c.limit), c.counted);
}

// "[[[[1]]]]" holds four values and no comma, so it shows that first elements are held against the
// limit too: with limit 2 the count stops at 3.
INSTANTIATE_TEST_SUITE_P(
    Limits, ValueCountLimit,
    testing::Values(LimitCase{"ElementsUpToTheLimitAreCountedWhole", ArrayOf(10, "1"), 10, 10},
                    LimitCase{"ElementsPastTheLimitStopTheCount", ArrayOf(1000, "1"), 10, 11},
                    LimitCase{"NestedContainersPastTheLimitStopTheCount", ArrayOf(1000, "[[]]"), 10, 11},
                    LimitCase{"MembersPastTheLimitStopTheCount", R"({"a":1,"b":2,"c":3})", 2, 3},
                    LimitCase{"AFirstElementPastTheLimitStopsTheCount", "[[[[1]]]]", 2, 3},
                    LimitCase{"LimitZeroStopsAtTheFirstValue", "[1,2]", 0, 1}),
    [](const auto& info) { return info.param.name; });

struct BoundCase {
    const char* name;
    std::string line;
    std::size_t values;
    bool tooMany;
};
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestBound : public testing::TestWithParam<BoundCase> {};

TEST_P(RequestBound, LinesPastTwoHundredThousandValuesHoldTooMany) {
    const BoundCase& c = GetParam();
    // The unlimited count and the library's tree must both give c.values, so the verdict below is
    // tied to the real size of the line.
    EXPECT_EQ(CountJsonValues(c.line, kNoLimit), c.values);
    EXPECT_EQ(HoldsTooManyValues(c.line), c.tooMany);
    Json::Value root;
    ASSERT_TRUE(LibraryReads(c.line, root));
    EXPECT_EQ(TreeValues(root), c.values);
}

// The bound is inclusive: kMaxRequestValues elements fit and one more does not. An element "[[]]"
// is two values, itself and the container inside, so kMaxRequestValues / 2 + 1 of them make
// kMaxRequestValues + 2, although the line has far fewer commas than the bound.
INSTANTIATE_TEST_SUITE_P(
    Lines, RequestBound,
    testing::Values(BoundCase{"SnapshotOfSixtyThousandStocksFits", SnapshotLine(60000), 180004, false},
                    BoundCase{"SnapshotOfSixtySixThousandStocksFits", SnapshotLine(66665), 199999, false},
                    BoundCase{"ElementsExactlyAtTheBoundFit", ArrayOf(kMaxRequestValues, "0"),
                              kMaxRequestValues, false},
                    BoundCase{"OneElementPastTheBoundIsTooMany", ArrayOf(kMaxRequestValues + 1, "0"),
                              kMaxRequestValues + 1, true},
                    BoundCase{"EmptyContainersPastTheBoundAreTooMany",
                              ArrayOf(kMaxRequestValues / 2 + 1, "[[]]"), kMaxRequestValues + 2, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
