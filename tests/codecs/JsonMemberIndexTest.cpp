/*
 * Reads JSON texts into trees while an index lists their members, then checks that look-ups
 * answered from the listing give the very nodes that the library's own search finds. One parse
 * fills the tree, the kept copy of the text and the index together, and the index answers only
 * while a Scope on it is open. Texts too large for the listing, or of a kind it does not take,
 * must leave it incomplete, and look-ups then have to fall back to searching the tree. The tree
 * must not change while a scope is open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/JsonTreeObjects.h"
#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/JsonMemberIndex.h"
#include "selvane/codecs/JsonReader.h"
#include "selvane/codecs/ProtoParseBase.h"

namespace {

// Names asked of every object: those of the requests, prefixes and extensions of them, and names no text has.
const std::vector<std::string> kProbes = {
    "Version", "Protocol", "ReqParam", "Market", "StockCode", "Stock", "StockCodeX", "Num", "Orders", "Id",
    "x",       "y",        "z",        "A",      "B",         "m1",    "m10",        "m63", "Absent"};

// What the library finds in the tree itself.
const Json::Value* LibraryMember(const Json::Value& object, const std::string& key) {
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    // A member holding null counts as absent, which is how FindMember is expected to treat it as
    // well.
    return member != nullptr && !member->isNull() ? member : nullptr;
}

// Inside the scope, every probe of every object finds what the library finds in the same tree, and an object
// of a listed tree is answered from the listing.
void ExpectLookUpsAsTheLibrary(const Json::Value& root, const JsonMemberIndex& index) {
    std::vector<const Json::Value*> objects;
    CollectJsonObjects(root, objects);
    // The scope has to be open before the first look-up; without it, nothing would be answered
    // from the listing.
    const JsonMemberIndex::Scope scope(index);
    for (const Json::Value* object : objects) {
        for (const std::string& key : kProbes) {
            SCOPED_TRACE(key);
            // Addresses are compared, not values, so an equal member of another object would not
            // pass.
            EXPECT_EQ(CppJsonConv::FindMember(*object, key.c_str()), LibraryMember(*object, key));
            // A complete listing also answers for names that the object lacks: "Absent" is listed,
            // with no member found. An incomplete one reports not listed for every probe.
            EXPECT_EQ(JsonMemberIndex::Find(*object, key.data(), key.size()).listed, index.Complete());
        }
    }
}

// The root adds two members of its own, so 62 here make 64, the most that are listed, and 63 make
// 65, one too many.
std::string WideRequest(int members) {
    std::string text = R"({"Protocol":"6003","ReqParam":{)";
    for (int i = 0; i < members; ++i) text += (i == 0 ? "\"m" : ",\"m") + std::to_string(i) + "\":\"1\"";
    return text + "}}";
}

// A root holding an array of count objects with a member each.
std::string ObjectArray(int count) {
    // The root counts as an object too: 15 items make 16 objects, which still fit, and 16 items
    // make 17, which do not.
    std::string text = R"({"Orders":[)";
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? R"({"Id":")" : R"(,{"Id":")") + std::to_string(i) + "\"}";
    return text + "]}";
}

TEST(JsonMemberIndex, ListedLookUpsFindWhatTheLibraryFindsInTheTree) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // read one after another into one kept tree
        bool listed;                     // of the last text
    };
    // The integer 10 is listed but 1.5 is not, and an escaped or repeated name ends the listing
    // even though the text itself is accepted. The last case shows that such an outcome does not
    // stick to the index.
    const std::vector<Case> cases = {
        {"a request",
         {R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})"},
         true},
        {"a request whose shape changes",
         {R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})",
          R"({"Protocol":"1001","ReqParam":{"StockCode":"00700","Market":"2"},"Version":"1"})",
          R"({"Protocol":"1001","ReqParam":"flat"})"},
         true},
        {"objects in arrays and an empty object",
         {R"({"Protocol":"6100","ReqParam":{"Orders":[{"Id":"1"},{"Id":"2","x":{}}],"y":{}}})"},
         true},
        {"members that are null, numbers and booleans",
         {R"({"Protocol":null,"ReqParam":{"Num":10,"Market":true,"x":null}})"},
         true},
        {"the room for members, full", {WideRequest(62)}, true},
        {"one member beyond the room", {WideRequest(63)}, false},
        {"the room for objects, full", {ObjectArray(15)}, true},
        {"one object beyond the room", {ObjectArray(16)}, false},
        {"a name given twice, an object each time",
         {R"({"A":{"x":"1","y":"2"},"B":"3"})", R"({"A":{"x":"1","y":"2"},"A":{"y":"3"}})"},
         false},
        {"a name given twice in a new tree", {R"({"A":{"x":"1","y":"2"},"A":{"z":"3"}})"}, false},
        {"an escaped name", {R"({"Protocol":"1001","\u0041":{"x":"1"}})"}, false},
        {"a number the library reads", {R"({"Protocol":"1001","ReqParam":{"Num":1.5,"x":"1"}})"}, false},
        {"a listed text after one that was not",
         {R"({"A":{"x":"1"},"A":{"y":"2"}})", R"({"A":{"x":"1"},"B":{"y":"2"}})"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tree, copy and index live through all texts of a case, so each later text meets what the
        // one before it left behind.
        Json::Value root;
        std::string copy;
        JsonMemberIndex index;
        for (const std::string& text : c.texts)
            ASSERT_TRUE(CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root,
                                                           copy, &index));
        EXPECT_EQ(index.Complete(), c.listed);
        // This runs for incomplete listings too, where it checks that the search of the tree takes
        // over.
        ExpectLookUpsAsTheLibrary(root, index);
    }
}

// Outside its scope the listing answers nothing, so a tree changed afterwards is searched.
TEST(JsonMemberIndex, NothingIsListedOutsideTheScope) {
    const std::string text = R"({"Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})";
    Json::Value root;
    std::string copy;
    JsonMemberIndex index;
    ASSERT_TRUE(
        CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root, copy, &index));
    {
        const JsonMemberIndex::Scope scope(index);
        EXPECT_TRUE(JsonMemberIndex::Find(root, "Protocol", 8).listed);
        {
            // A cleared index in an inner scope hides the outer one instead of letting it answer.
            // When the inner scope ends, the outer listing is in force again.
            JsonMemberIndex other;
            other.Clear();
            const JsonMemberIndex::Scope inner(other);
            EXPECT_FALSE(JsonMemberIndex::Find(root, "Protocol", 8).listed);
        }
        EXPECT_TRUE(JsonMemberIndex::Find(root, "Protocol", 8).listed);
    }
    EXPECT_FALSE(JsonMemberIndex::Find(root, "Protocol", 8).listed);
    // The listing still describes the tree as it was read, with "Market" and without "Num". Both
    // look-ups below are right only because they search the tree itself.
    root["ReqParam"].removeMember("Market");
    root["ReqParam"]["Num"] = "10";
    EXPECT_EQ(CppJsonConv::FindMember(root["ReqParam"], "Market"), nullptr);
    EXPECT_EQ(CppJsonConv::FindMember(root["ReqParam"], "Num"), &root["ReqParam"]["Num"]);
}

// A text the reader refuses lists nothing, nor does a tree read without a kept copy.
TEST(JsonMemberIndex, ARefusedTextListsNothing) {
    // The text breaks off after a comma, when several members have already been read; the index
    // must not count those as a complete listing.
    const std::string text = R"({"Protocol":"1001","ReqParam":{"Market":"1",)";
    Json::Value root;
    std::string copy;
    JsonMemberIndex index;
    EXPECT_FALSE(
        CProtoParseBase::ParseJsonTextKept(text.data(), static_cast<int>(text.size()), root, copy, &index));
    EXPECT_FALSE(index.Complete());
    const std::string whole = R"({"Protocol":"1001"})";
    // The null argument stands in the place of the kept copy. The text is still accepted, but the
    // index stays incomplete although one was passed.
    EXPECT_EQ(JsonReader::Parse(whole.data(), whole.data() + whole.size(), root, nullptr, &index),
              JsonReader::Verdict::Accepted);
    EXPECT_FALSE(index.Complete());
}

}  // namespace
