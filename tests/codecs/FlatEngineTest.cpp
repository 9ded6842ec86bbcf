// The field-table engine on a message made for the test: a request with an array whose items hold a nested
// array, and a reply with two arrays, in both reply-body rules.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/ProtoObjectArray.h"
#include "support/CodecTestKit.h"

namespace {

// This is the innermost level of the test message: notes inside a book inside a request or reply.
// Page is 64-bit and Text is narrow, while the book around it has a 32-bit Id and a wide Title, so
// one message passes through several scalar conversions.
struct Shelf_NoteArrItem {
    std::string Text;
    std::int64_t Page = 0;
};

struct Shelf_BookArrItem {
    std::int32_t Id = 0;
    std::wstring Title;
    std::vector<Shelf_NoteArrItem> NoteArr;
};

struct Shelf_Req : ProtoHead {
    std::int32_t Room = 0;
    std::string Owner;
    std::int32_t Floor = 0;
    std::vector<Shelf_BookArrItem> BookArr;
};

struct Shelf_Ret : ProtoHead {
    std::int32_t Room = 0;
    std::vector<Shelf_BookArrItem> LeftArr;
    std::vector<Shelf_BookArrItem> RightArr;
};

// Row order is the order of reading, not of writing: replies come out sorted by key, so Page
// precedes Text on the wire. The optional mark on Page decides what a bad value costs: "Page":1, a
// bare number instead of a quoted one, still leaves the book in place, while a note without Text
// fails the whole book.
constexpr ProtoField<Shelf_NoteArrItem> kNoteItem[] = {
    {"Text", &Shelf_NoteArrItem::Text},
    {"Page", &Shelf_NoteArrItem::Page, kProtoOptional},
};
// An array row needs a constant that ties the vector member to the table of its items, so the
// tables are built from the inside out: kNoteItem, kNoteArr, kBookItem, then the arrays of books.
constexpr ProtoObjectArray<Shelf_BookArrItem, Shelf_NoteArrItem> kNoteArr{&Shelf_BookArrItem::NoteArr,
                                                                          kNoteItem};

constexpr ProtoField<Shelf_BookArrItem> kBookItem[] = {
    {"Id", &Shelf_BookArrItem::Id},
    {"Title", &Shelf_BookArrItem::Title},
    {"NoteArr", kNoteArr},
};
constexpr ProtoObjectArray<Shelf_Req, Shelf_BookArrItem> kBookArr{&Shelf_Req::BookArr, kBookItem};
constexpr ProtoObjectArray<Shelf_Ret, Shelf_BookArrItem> kLeftArr{&Shelf_Ret::LeftArr, kBookItem};
constexpr ProtoObjectArray<Shelf_Ret, Shelf_BookArrItem> kRightArr{&Shelf_Ret::RightArr, kBookItem};

// In a request, a failing required row ends the read, so moving a row changes which members keep
// their old values in the stop cases below. Floor is optional, and its absence does not keep
// BookArr from being read.
constexpr ProtoField<Shelf_Req> kReqBody[] = {
    {"Room", &Shelf_Req::Room},
    {"Owner", &Shelf_Req::Owner},
    {"Floor", &Shelf_Req::Floor, kProtoOptional},
    {"BookArr", kBookArr},
};
constexpr ProtoField<Shelf_Ret> kRetBody[] = {
    {"Room", &Shelf_Ret::Room},
    {"LeftArr", kLeftArr},
    {"RightArr", kRightArr},
};

// All three layouts share the same two tables. kAlways differs from kOnSuccess in the reply-body
// rule alone, and kWriteOnly in the last flag alone, which switches off reading replies but still
// allows writing them.
constexpr ProtoFlatLayout<Shelf_Req, Shelf_Ret> kOnSuccess{kReqBody, kRetBody, ProtoRetBody::OnSuccess};
constexpr ProtoFlatLayout<Shelf_Req, Shelf_Ret> kAlways{kReqBody, kRetBody, ProtoRetBody::Always};
constexpr ProtoFlatLayout<Shelf_Req, Shelf_Ret> kWriteOnly{kReqBody, kRetBody, ProtoRetBody::OnSuccess,
                                                           false};

class CProtoShelf : public CProtoFlatCodec<Shelf_Req, Shelf_Ret> {
public:
    CProtoShelf(const ProtoFlatLayout<Shelf_Req, Shelf_Ret>& layout, Shelf_Req* req, Shelf_Ret* ret)
        : CProtoFlatCodec(layout, req, ret) {}
};

// The body is pasted in as raw JSON, so a case can pass an object, an array or null as ReqParam.
// Numbers in the envelope are quoted, as they are in the bodies.
std::string Request(const std::string& body) {
    return R"({"Version":"1","Protocol":"1100","ReqParam":)" + body + "}";
}

// The record is taken by value, so a caller can start many cases from the same prepared record.
// ParseReqJson is expected to return true for each body given here, even one whose required field
// fails, so callers must judge the read by the returned record and not by its success.
Shelf_Req ReadRequest(const std::string& body, Shelf_Req req = {}) {
    CProtoShelf codec(kOnSuccess, &req, nullptr);
    EXPECT_TRUE(codec.ParseReqJson(ParseText(Request(body)))) << body;
    return req;
}

TEST(FlatEngine, ReadsScalarsThenArraysWithNestedArrays) {
    const Shelf_Req req = ReadRequest(
        R"({"Room":"3","Owner":"李","Floor":"2","BookArr":[{"Id":"1","Title":"书","NoteArr":[{"Text":"a","Page":"12"}]},)"
        R"({"Id":"2","Title":"t","NoteArr":[]}]})");
    EXPECT_EQ(req.Room, 3);
    EXPECT_EQ(req.Owner, "李");
    EXPECT_EQ(req.Floor, 2);
    ASSERT_EQ(req.BookArr.size(), 2u);
    EXPECT_EQ(req.BookArr[0].Title, L"书");
    ASSERT_EQ(req.BookArr[0].NoteArr.size(), 1u);
    EXPECT_EQ(req.BookArr[0].NoteArr[0].Page, 12);
    EXPECT_TRUE(req.BookArr[1].NoteArr.empty());
}

// Holds the record expected after a read that started from Room 7, Owner "prev" and Floor 5.
struct StopCase {
    const char* body;
    int room;
    const char* owner;
    int floor;
    std::size_t books;
};

TEST(FlatEngine, RequiredFailureStopsAndLaterFieldsKeepTheirValues) {
    Shelf_Req before;
    before.Room = 7;
    before.Owner = "prev";
    before.Floor = 5;
    // The row that fails is reset, and the rows after it are not touched. With "Owner":2 the Owner
    // becomes "", while Floor stays 5 although the text offers "9", and the book is not read. With
    // a null Room, Room becomes 0 and Owner stays "prev". An optional failure resets too but does
    // not stop: "Floor":3 gives Floor 0.
    const StopCase cases[] = {
        {R"({"Room":"1","Owner":"o","BookArr":[]})", 1, "o", 0, 0},
        {R"({"Room":"1","Owner":2,"Floor":"9","BookArr":[{"Id":"1","Title":"x","NoteArr":[]}]})", 1, "", 5,
         0},
        {R"({"Room":null,"Owner":"o"})", 0, "prev", 5, 0},
        {R"({"Room":"1","Owner":"o","Floor":3})", 1, "o", 0, 0},
        {R"([])", 0, "prev", 5, 0},
        {R"({})", 0, "prev", 5, 0},
    };
    for (const StopCase& c : cases) {
        const Shelf_Req req = ReadRequest(c.body, before);
        EXPECT_EQ(req.Room, c.room) << c.body;
        EXPECT_EQ(req.Owner, c.owner) << c.body;
        EXPECT_EQ(req.Floor, c.floor) << c.body;
        EXPECT_EQ(req.BookArr.size(), c.books) << c.body;
    }
}

struct ArrayCase {
    const char* array;
    std::vector<int> ids;
};

TEST(FlatEngine, ArrayElementsSkipNullAndStopAtTheFirstFailure) {
    // A null element is skipped, but the first element that fails ends the array, and the items
    // before it stay: with Id missing in the second of three, just {1} remains. A failure inside
    // NoteArr counts against its book, so a note without Text yields no book, and a null NoteArr
    // drops book 2. A value that is not an array adds nothing.
    const ArrayCase cases[] = {
        {R"([{"Id":"1","Title":"a","NoteArr":[]},null,{"Id":"2","Title":"b","NoteArr":[null]}])", {1, 2}},
        {R"([{"Id":"1","Title":"a","NoteArr":[]},{"Title":"b","NoteArr":[]},{"Id":"3","Title":"c","NoteArr":[]}])",
         {1}},
        {R"([{"Id":"1","Title":"a","NoteArr":[]},"x",{"Id":"3","Title":"c","NoteArr":[]}])", {1}},
        {R"([{"Id":"1","Title":"a","NoteArr":[{"Page":"1"}]}])", {}},
        {R"([{"Id":"1","Title":"a","NoteArr":[{"Text":"t","Page":1}]}])", {1}},
        {R"([{"Id":"1","Title":"a","NoteArr":[]},{"Id":"2","Title":"b","NoteArr":null}])", {1}},
        {R"({"Id":"1"})", {}},
        {R"(null)", {}},
        {R"("[]")", {}},
    };
    for (const ArrayCase& c : cases) {
        Shelf_Req before;
        // One item is placed in the vector beforehand to show that reading appends. The collected
        // ids therefore start at index 1.
        before.BookArr.resize(1);
        before.BookArr[0].Id = 100;
        const Shelf_Req req =
            ReadRequest(std::string(R"({"Room":"1","Owner":"o","BookArr":)") + c.array + "}", before);
        std::vector<int> ids;
        for (std::size_t i = 1; i < req.BookArr.size(); ++i) ids.push_back(req.BookArr[i].Id);
        EXPECT_EQ(req.BookArr[0].Id, 100) << "items are appended to what the vector held";
        EXPECT_EQ(ids, c.ids) << c.array;
    }
}

// This differs from an empty body: "ReqParam":{} resets Room to 0 because a required row fails,
// whereas a missing or null ReqParam means the rows are not applied at all. Both count as a
// successful read.
TEST(FlatEngine, MissingOrNullRequestBodyLeavesTheRecordAlone) {
    for (const char* text :
         {R"({"Version":"1","Protocol":"1100"})", R"({"Version":"1","Protocol":"1100","ReqParam":null})"}) {
        Shelf_Req req;
        req.Room = 4;
        req.Owner = "keep";
        CProtoShelf codec(kOnSuccess, &req, nullptr);
        EXPECT_TRUE(codec.ParseReqJson(ParseText(text))) << text;
        EXPECT_EQ(req.Room, 4) << text;
        EXPECT_EQ(req.Owner, "keep") << text;
    }
}

Shelf_BookArrItem Book(int id, const wchar_t* title, std::vector<Shelf_NoteArrItem> notes = {}) {
    Shelf_BookArrItem book;
    book.Id = id;
    book.Title = title;
    book.NoteArr = std::move(notes);
    return book;
}

// The reply's text, which must be the same with and without the value tree.
std::string WrittenReply(const ProtoFlatLayout<Shelf_Req, Shelf_Ret>& layout, const Shelf_Ret& source) {
    // The codec takes a pointer to a non-const record, so a local copy lets the tests pass a const
    // one.
    Shelf_Ret ret = source;
    CProtoShelf codec(layout, nullptr, &ret);
    Json::Value root;
    EXPECT_TRUE(codec.MakeRetJson(root));
    std::string text;
    EXPECT_TRUE(codec.MakeRetText(text));
    EXPECT_EQ(Unterminated(text), WireText(root));
    return WireText(root);
}

// Room is the first row of the table but the last member of RetData, since members are sorted by
// key at each level. The second book shows the null form inside an item as well.
TEST(FlatEngine, WritesEmptyArraysAsNullAndNestedArraysInsideTheirItem) {
    Shelf_Ret ret;
    ret.Protocol = 1100;
    ret.Room = 2;
    ret.LeftArr.push_back(Book(1, L"甲", {{"n", -5}}));
    ret.LeftArr.push_back(Book(2, L"乙"));
    EXPECT_EQ(
        WrittenReply(kOnSuccess, ret),
        R"({"ErrCode":"0","ErrDesc":"","Protocol":"1100","RetData":{"LeftArr":[{"Id":"1","NoteArr":[{"Page":"-5",)"
        R"("Text":"n"}],"Title":"甲"},{"Id":"2","NoteArr":null,"Title":"乙"}],"RightArr":null,"Room":"2"},"Version":"1"})");
}

// The same failed reply, ErrCode 404, is written under both rules: OnSuccess leaves RetData out,
// and Always writes it with the record's default values.
TEST(FlatEngine, ReplyBodyRuleIsAPropertyOfTheCodec) {
    Shelf_Ret ret;
    ret.Protocol = 1100;
    ret.ErrCode = 404;
    ret.ErrDesc = "e";
    EXPECT_EQ(WrittenReply(kOnSuccess, ret),
              R"({"ErrCode":"404","ErrDesc":"e","Protocol":"1100","Version":"1"})");
    EXPECT_EQ(WrittenReply(kAlways, ret),
              R"({"ErrCode":"404","ErrDesc":"e","Protocol":"1100","RetData":{"LeftArr":null,)"
              R"("RightArr":null,"Room":"0"},"Version":"1"})");

    // The reading side follows the same rule. This reply has an error code and no RetData, which
    // OnSuccess accepts and Always refuses.
    const Json::Value error_reply = ParseText(R"({"Version":"1","Protocol":"1100","ErrCode":"404"})");
    Shelf_Ret read;
    EXPECT_TRUE(CProtoShelf(kOnSuccess, nullptr, &read).ParseRetJson(error_reply));
    EXPECT_FALSE(CProtoShelf(kAlways, nullptr, &read).ParseRetJson(error_reply));
}

TEST(FlatEngine, ReplyReadNeedsTheBodyAndEveryArray) {
    // Unlike in a request, a failing array makes the result false but does not stop the next one:
    // with LeftArr null, or holding a book without Title, RightArr still receives its one item. An
    // array holding just null is valid and empty, so the first case succeeds with 1 and 0.
    const struct {
        const char* body;
        bool read;
        std::size_t left;
        std::size_t right;
    } cases[] = {
        {R"({"Room":"1","LeftArr":[{"Id":"1","Title":"a","NoteArr":[]}],"RightArr":[null]})", true, 1, 0},
        {R"({"Room":"1","LeftArr":null,"RightArr":[{"Id":"2","Title":"b","NoteArr":[]}]})", false, 0, 1},
        {R"({"Room":"1","LeftArr":[{"Id":"1"}],"RightArr":[{"Id":"2","Title":"b","NoteArr":[]}]})", false, 0,
         1},
        {R"({"Room":1,"LeftArr":[],"RightArr":[]})", false, 0, 0},
        {R"(null)", false, 0, 0},
    };
    for (const auto& c : cases) {
        Shelf_Ret ret;
        CProtoShelf codec(kOnSuccess, nullptr, &ret);
        // ErrCode "0" matters here, because under OnSuccess it is the successful reply that must
        // have a body, which makes the null body a failure.
        const std::string text =
            std::string(R"({"Version":"1","Protocol":"1100","ErrCode":"0","RetData":)") + c.body + "}";
        EXPECT_EQ(codec.ParseRetJson(ParseText(text)), c.read) << c.body;
        EXPECT_EQ(ret.LeftArr.size(), c.left) << c.body;
        EXPECT_EQ(ret.RightArr.size(), c.right) << c.body;
    }
}

TEST(FlatEngine, WrittenReplyReadsBack) {
    Shelf_Ret ret;
    ret.Room = -9;
    // Both arrays and both books' notes must be non-empty for this round trip. An empty vector is
    // written as null, and this reader refuses a null array.
    ret.LeftArr.push_back(Book(1, L"甲", {{"n", 5}, {"m", 6}}));
    ret.RightArr.push_back(Book(2, L"乙", {{"x", 0}}));
    CProtoShelf writer(kOnSuccess, nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(writer.MakeRetJson(root));
    std::string text;
    ASSERT_TRUE(CProtoParseBase::SerializeJson(root, text));

    Shelf_Ret read;
    CProtoShelf reader(kOnSuccess, nullptr, &read);
    ASSERT_TRUE(reader.ParseRetJson(ParseText(text)));
    EXPECT_EQ(read.Room, -9);
    ASSERT_EQ(read.LeftArr.size(), 1u);
    ASSERT_EQ(read.LeftArr[0].NoteArr.size(), 2u);
    EXPECT_EQ(read.LeftArr[0].NoteArr[1].Page, 6);
    EXPECT_EQ(read.RightArr[0].Title, L"乙");
}

TEST(FlatEngine, ExistingBodyIsNeverOverwritten) {
    Shelf_Ret ret;
    ret.Room = 1;
    CProtoShelf codec(kOnSuccess, nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(codec.MakeRetJson(root));
    ret.Room = 2;
    // The second write into the same tree is refused as RetData is already there, and the "1" from
    // the first write survives although the record now holds 2.
    EXPECT_FALSE(codec.MakeRetJson(root));
    EXPECT_EQ(root["RetData"]["Room"].asString(), "1");

    Json::Value null_body;
    // A member that is present but null counts as existing, so the test is for the key and not for
    // its value.
    null_body["RetData"] = Json::Value();
    EXPECT_FALSE(codec.MakeRetBody(null_body, ret));
    EXPECT_TRUE(null_body["RetData"].isNull());

    // A single taken key is enough to make writing the object fail, here an array row whose place
    // holds a text.
    Json::Value with_array;
    with_array["LeftArr"] = "taken";
    EXPECT_FALSE(WriteFlatObject<Shelf_Ret>(with_array, ret, kRetBody));
}

TEST(FlatEngine, CodecThatCannotReadRepliesRefusesAtOnce) {
    Shelf_Ret ret;
    CProtoShelf codec(kWriteOnly, nullptr, &ret);
    // An error reply without a body would be accepted by kOnSuccess, so the refusal comes from the
    // layout's last flag.
    EXPECT_FALSE(codec.ParseRetJson(ParseText(R"({"Version":"1","Protocol":"1","ErrCode":"5"})")));
    Json::Value root;
    EXPECT_TRUE(codec.MakeRetJson(root));
}

TEST(FlatEngine, BodyWithoutFieldsStaysNull) {
    constexpr ProtoFlatLayout<ProtoHead, ProtoHead> kEmpty{{}, {}, ProtoRetBody::Always};
    class CProtoEmpty : public CProtoFlatCodec<ProtoHead, ProtoHead> {
    public:
        CProtoEmpty(const ProtoFlatLayout<ProtoHead, ProtoHead>& layout, ProtoHead* req)
            : CProtoFlatCodec(layout, req, req) {}
    };
    // One head serves as both request and reply, since neither table has rows and the head is the
    // whole record.
    ProtoHead head;
    head.Protocol = 6200;
    CProtoEmpty codec(kEmpty, &head);
    Json::Value request;
    ASSERT_TRUE(codec.MakeReqJson(request));
    EXPECT_EQ(WireText(request), R"({"Protocol":"6200","ReqParam":null,"Version":"1"})");
    // The null ReqParam left by the first write already blocks a second one. On reading, the
    // unknown member "x" is ignored.
    EXPECT_FALSE(codec.MakeReqJson(request));
    EXPECT_TRUE(codec.ParseReqJson(ParseText(R"({"Version":"1","Protocol":"6200","ReqParam":{"x":1}})")));
}

}  // namespace

namespace {

TEST(FlatEngine, ArrayAndItemOperationsWorkOnTheirOwn) {
    const Json::Value body =
        ParseText(R"({"LeftArr":[{"Id":"4","Title":"t","NoteArr":[]}],"RightArr":null})");
    Shelf_Ret ret;
    EXPECT_TRUE(ReadFlatArray(body, "LeftArr", kLeftArr, ret));
    EXPECT_FALSE(ReadFlatArray(body, "RightArr", kRightArr, ret));
    ASSERT_EQ(ret.LeftArr.size(), 1u);
    EXPECT_EQ(ret.LeftArr[0].Id, 4);

    Json::Value out;
    // The first call creates the member and the second finds it taken. The empty NoteArr that was
    // read as [] is written as null.
    EXPECT_TRUE(WriteFlatArray(out, "LeftArr", kLeftArr, ret));
    EXPECT_FALSE(WriteFlatArray(out, "LeftArr", kLeftArr, ret));
    EXPECT_EQ(WireText(out), R"({"LeftArr":[{"Id":"4","NoteArr":null,"Title":"t"}]})");

    ProtoFieldList fields;
    // Of the three rows in kBookItem, just the scalars Id and Title are bound, so Title has index
    // 1. The bound pointers lead into the vector's element, so LeftArr must not be resized while
    // the list is in use.
    BindProtoFields(kBookItem, ret.LeftArr[0], fields);
    ASSERT_EQ(fields.size(), 2u) << "array rows are left to the array operations";
    EXPECT_EQ(fields[1].pMember, &ret.LeftArr[0].Title);
    EXPECT_EQ(fields[1].nType, FLD_WSTRING);
}

}  // namespace

namespace {

// ErrCode 0 calls for a body under OnSuccess, but an empty table has nothing to put in it, so
// RetData is written as null and the Room and book set in the test do not appear.
constexpr ProtoFlatLayout<Shelf_Req, Shelf_Ret> kNoReplyRows{kReqBody, ProtoTable<Shelf_Ret>{},
                                                             ProtoRetBody::OnSuccess};

TEST(FlatEngine, ReplyTextAgreesWithTheValueTreeForABodyWithoutRows) {
    Shelf_Ret ret;
    ret.ErrDesc = "e";
    ret.Room = 3;
    ret.LeftArr.push_back(Book(7, L""));
    CProtoShelf codec(kNoReplyRows, nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(codec.MakeRetJson(root));
    // The string is filled beforehand to show that MakeRetText replaces its content instead of
    // appending to it.
    std::string text = "left over";
    ASSERT_TRUE(codec.MakeRetText(text));
    EXPECT_EQ(Unterminated(text), WireText(root));
    EXPECT_EQ(Unterminated(text),
              R"({"ErrCode":"0","ErrDesc":"e","Protocol":"0","RetData":null,"Version":"1"})");
}

}  // namespace

namespace {

// Item and body tables whose keys test the writing order: a key before the longer keys it begins, bytes
// compared unsigned, and the longest key a table may have. The same two keys name the members of the items
// and of the body ("LeftArr" sorts first).
template <const auto& First, const auto& Second>
struct KeyOrderTables {
    // First and Second are references to named arrays with static storage, because a string
    // literal cannot be a template argument. std::data gives the row its character pointer from
    // both a plain array and a std::array.
    static constexpr ProtoField<Shelf_NoteArrItem> kItem[] = {
        {std::data(First), &Shelf_NoteArrItem::Text},
        {std::data(Second), &Shelf_NoteArrItem::Page},
    };
    static constexpr ProtoObjectArray<Shelf_BookArrItem, Shelf_NoteArrItem> kNotes{
        &Shelf_BookArrItem::NoteArr, kItem};
    static constexpr ProtoField<Shelf_BookArrItem> kBook[] = {{"NoteArr", kNotes}};
    static constexpr ProtoObjectArray<Shelf_Ret, Shelf_BookArrItem> kLeft{&Shelf_Ret::LeftArr, kBook};
    static constexpr ProtoField<Shelf_Ret> kBody[] = {
        {std::data(First), &Shelf_Ret::ErrDesc},
        {std::data(Second), &Shelf_Ret::Room},
        {"LeftArr", kLeft},
    };
    static constexpr ProtoFlatLayout<Shelf_Req, Shelf_Ret> kLayout{kReqBody, kBody, ProtoRetBody::OnSuccess};
};

constexpr char kText[] = "Text";
constexpr char kPage[] = "Page";
constexpr char kAb[] = "ab";
constexpr char kA[] = "a";
// The first byte is 0xC3, 195 when unsigned and so after 'z' at 122. Compared as signed characters
// it would be negative and sort first.
constexpr char kAcute[] = "\xC3\xA9";
constexpr char kZ[] = "z";
// The extra element stays zero from the initialiser and ends the key, which the row receives as a
// bare pointer.
constexpr std::array<char, kProtoMaxKeyLength + 1> kLongest = [] {
    std::array<char, kProtoMaxKeyLength + 1> key{};
    for (std::size_t i = 0; i < kProtoMaxKeyLength; ++i) key[i] = 'k';
    return key;
}();

struct KeyOrderCase {
    const char* name;
    const ProtoFlatLayout<Shelf_Req, Shelf_Ret>& layout;
    std::string item;  // the text of the item {Text "t", Page 4}
};

TEST(FlatEngine, ReplyTextKeepsTheLibrarysKeyOrderForAnyKeys) {
    const std::string longest(kProtoMaxKeyLength, 'k');
    const KeyOrderCase cases[] = {
        {"plain keys", KeyOrderTables<kText, kPage>::kLayout, R"({"Page":"4","Text":"t"})"},
        {"a key before the longer key it begins", KeyOrderTables<kAb, kA>::kLayout, R"({"a":"4","ab":"t"})"},
        {"bytes above 127 after ASCII", KeyOrderTables<kAcute, kZ>::kLayout, R"({"z":"4","é":"t"})"},
        {"the longest key written straight", KeyOrderTables<kLongest, kA>::kLayout,
         R"({"a":"4",")" + longest + R"(":"t"})"},
    };
    for (const auto& c : cases) {
        Shelf_Ret ret;
        ret.ErrDesc = "t";
        ret.Room = 4;
        // Two equal notes are written so that the second item, with its separating comma, is
        // checked as well as the first.
        ret.LeftArr.push_back(Book(1, L"", {{"t", 4}, {"t", 4}}));
        // The body's two scalars have the same keys and values as a note. Dropping the opening
        // brace with substr(1) therefore gives the rest of RetData, for plain keys
        // "Page":"4","Text":"t"}, whose brace closes the body.
        EXPECT_EQ(WrittenReply(c.layout, ret),
                  R"({"ErrCode":"0","ErrDesc":"t","Protocol":"0","RetData":{"LeftArr":[{"NoteArr":[)" +
                      c.item + "," + c.item + "]}]," + c.item.substr(1) + R"(,"Version":"1"})")
            << c.name;
    }
}

TEST(FlatEngine, AMemberStartIsTheSameTextForAnyKeyLength) {
    // The lengths lie on both sides of kProtoMaxKeyLength, so a key that is too long for a table
    // must still give the same text. The flag marks the first member, which gets no comma before
    // it.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, kProtoMaxKeyLength, kProtoMaxKeyLength + 1, std::size_t{500}}) {
        SCOPED_TRACE(length);
        const std::string key(length, 'k');
        std::string first = "{";
        AppendMemberStart(first, key, true);
        EXPECT_EQ(first, "{\"" + key + "\":");
        std::string next = "{\"a\":1";
        AppendMemberStart(next, key, false);
        EXPECT_EQ(next, "{\"a\":1,\"" + key + "\":");
    }
}

}  // namespace
