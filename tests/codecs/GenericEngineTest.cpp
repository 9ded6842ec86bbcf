// The descriptor engine on a message made for the test: a request with an optional object array, a reply
// with an array of texts, an array of items and an optional scalar after them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/ProtoValueArray.h"
#include "support/CodecTestKit.h"

namespace {

struct Desk_StockArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
};

struct Desk_Req : ProtoHead {
    std::int32_t Market = 0;
    std::int64_t Sequence = 0;
    std::vector<Desk_StockArrItem> StockArr;
};

struct Desk_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::vector<std::string> DayArr;
    std::vector<Desk_StockArrItem> StockArr;
    std::int64_t NextSequence = 0;
};

// Both rows are required. What an item lacking one of them costs depends on the array row that
// holds it: the request forgives it, the reply does not.
constexpr ProtoField<Desk_StockArrItem> kStockItem[] = {
    {"Market", &Desk_StockArrItem::Market},
    {"StockCode", &Desk_StockArrItem::StockCode},
};
constexpr ProtoObjectArray<Desk_Req, Desk_StockArrItem> kReqStockArr{&Desk_Req::StockArr, kStockItem};
constexpr ProtoObjectArray<Desk_Ret, Desk_StockArrItem> kRetStockArr{&Desk_Ret::StockArr, kStockItem};
// A value array has no item table, as its elements are the texts themselves.
constexpr ProtoValueArray<Desk_Ret, std::string> kDayArr{&Desk_Ret::DayArr};

// Optional covers less for an array than for a scalar. A Sequence of the wrong kind is reset to 0
// and forgiven, and so is a StockArr with a failing element, but a StockArr that is not an array
// fails the request.
constexpr ProtoField<Desk_Req> kReqBody[] = {
    {"Market", &Desk_Req::Market},
    {"Sequence", &Desk_Req::Sequence, kProtoOptional},
    {"StockArr", kReqStockArr, kProtoOptional},
};
// The arrays are not marked optional, yet a reply without DayArr or StockArr still reads. Without
// the mark, a failing element or a wrong kind makes the read false.
constexpr ProtoField<Desk_Ret> kRetBody[] = {
    {"Market", &Desk_Ret::Market},
    {"DayArr", kDayArr},
    {"StockArr", kRetStockArr},
    {"NextSequence", &Desk_Ret::NextSequence, kProtoOptional},
};
constexpr ProtoGenericLayout<Desk_Req, Desk_Ret> kLayout{kReqBody, kRetBody};

class CProtoDesk : public CProtoGenericCodec<Desk_Req, Desk_Ret> {
public:
    CProtoDesk(Desk_Req* req, Desk_Ret* ret) : CProtoGenericCodec(kLayout, req, ret) {}
};

// The codes are the StockCode values left in a record that held one item, "old", before the read.
struct RequestCase {
    const char* text;
    bool read;
    int market;
    std::int64_t sequence;
    std::vector<std::string> codes;
};

TEST(GenericEngine, RequestReadsAsAWholeOrFails) {
    // A false result does not mean an untouched record: with StockArr given as an object, Market
    // is already 2. The array is resized to the number of elements and filled in place, so [null,
    // b] gives {"old", "b"}, the null leaving its slot as it was, and an item without StockCode
    // leaves {""}. A missing StockArr empties the vector, but a missing or null ReqParam leaves it
    // alone. A bad Version fails before the body is reached.
    const RequestCase cases[] = {
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","Sequence":"9","StockArr":[{"Market":"1","StockCode":"a"}]}})",
         true,
         2,
         9,
         {"a"}},
        {R"({"Version":"1","Protocol":"1"})", true, 0, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":null})", true, 0, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","Sequence":5}})", true, 2, 0, {}},
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","StockArr":[null,{"Market":"1","StockCode":"b"}]}})",
         true,
         2,
         0,
         {"old", "b"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Sequence":"5"}})", false, 0, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":"x"})", false, 0, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":[]})", false, 0, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","StockArr":{"Market":"1"}}})",
         false,
         2,
         0,
         {"old"}},
        // A failing element fails the array, which is optional here; its kind was right.
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","StockArr":["x"]}})", true, 2, 0, {"old"}},
        {R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2","StockArr":[{"Market":"1"}]}})",
         true,
         2,
         0,
         {""}},
        {R"({"Version":1,"Protocol":"1","ReqParam":{"Market":"2"}})", false, 0, 0, {"old"}},
    };
    for (const RequestCase& c : cases) {
        // A record that is not fresh shows what reading touches: resizing keeps the items already there.
        Desk_Req req;
        req.StockArr.push_back({7, "old"});
        CProtoDesk codec(&req, nullptr);
        EXPECT_EQ(codec.ParseReqJson(ParseText(c.text)), c.read) << c.text;
        EXPECT_EQ(req.Market, c.market) << c.text;
        EXPECT_EQ(req.Sequence, c.sequence) << c.text;
        std::vector<std::string> codes;
        for (const Desk_StockArrItem& item : req.StockArr) codes.push_back(item.StockCode);
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST(GenericEngine, MissingArrayReadsAsEmpty) {
    Desk_Req req;
    req.StockArr.resize(3);
    CProtoDesk codec(&req, nullptr);
    EXPECT_TRUE(codec.ParseReqJson(ParseText(R"({"Version":"1","Protocol":"1","ReqParam":{"Market":"2"}})")));
    EXPECT_TRUE(req.StockArr.empty());
}

// This engine's layout has no reply-body rule, so RetData is written even with ErrCode 404, with
// empty arrays as null. Writing again into the same tree is refused.
TEST(GenericEngine, ReplyAlwaysCarriesItsBody) {
    Desk_Ret ret;
    ret.Protocol = 1013;
    ret.ErrCode = 404;
    ret.ErrDesc = "参数错误！";
    CProtoDesk codec(nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(codec.MakeRetJson(root));
    EXPECT_EQ(WireText(root),
              R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1013","RetData":{"DayArr":null,)"
              R"("Market":"0","NextSequence":"0","StockArr":null},"Version":"1"})");
    EXPECT_FALSE(codec.MakeRetJson(root));
}

TEST(GenericEngine, ReplyWritesTextElementsAndItemsAndReadsThemBack) {
    Desk_Ret ret;
    ret.Protocol = 1013;
    ret.Market = 1;
    ret.DayArr = {"2024-01-02", "2024-01-03"};
    // The leading zeros of "00700" must survive the round trip, which they do because StockCode is
    // kept as text.
    ret.StockArr = {{1, "00700"}, {2, "AAPL"}};
    ret.NextSequence = -1;
    Json::Value root;
    ASSERT_TRUE(CProtoDesk(nullptr, &ret).MakeRetJson(root));
    const std::string text = WireText(root);
    EXPECT_EQ(
        text,
        R"({"ErrCode":"0","ErrDesc":"","Protocol":"1013","RetData":{"DayArr":["2024-01-02","2024-01-03"],)"
        R"("Market":"1","NextSequence":"-1","StockArr":[{"Market":"1","StockCode":"00700"},)"
        R"({"Market":"2","StockCode":"AAPL"}]},"Version":"1"})");

    Desk_Ret read;
    ASSERT_TRUE(CProtoDesk(nullptr, &read).ParseRetJson(ParseText(text)));
    EXPECT_EQ(read.DayArr, ret.DayArr);
    ASSERT_EQ(read.StockArr.size(), 2u);
    EXPECT_EQ(read.StockArr[1].StockCode, "AAPL");
    EXPECT_EQ(read.NextSequence, -1);
}

TEST(GenericEngine, ReplyReadChecksElementKinds) {
    // A null element fails an array of texts, though a null item is accepted in a request's object
    // array. An element of the wrong kind fails in both arrays. ErrCode is "5" throughout, and {}
    // still fails for want of Market, so an error code does not excuse a bad body; a null one is
    // accepted.
    const struct {
        const char* body;
        bool read;
    } cases[] = {
        {R"({"Market":"1","DayArr":["a"],"StockArr":[]})", true},
        {R"({"Market":"1","DayArr":[5],"StockArr":[]})", false},
        {R"({"Market":"1","DayArr":[null],"StockArr":[]})", false},
        {R"({"Market":"1","DayArr":"a","StockArr":[]})", false},
        {R"({"Market":"1","StockArr":[{"Market":"1","StockCode":"a"}]})", true},
        {R"({"Market":"1","StockArr":[{"StockCode":"a"}]})", false},
        {R"({"Market":"1","StockArr":[[]]})", false},
        {R"({"DayArr":[]})", false},
        {R"({})", false},
        {R"(null)", true},
    };
    for (const auto& c : cases) {
        Desk_Ret ret;
        const std::string text =
            std::string(R"({"Version":"1","Protocol":"1","ErrCode":"5","RetData":)") + c.body + "}";
        EXPECT_EQ(CProtoDesk(nullptr, &ret).ParseRetJson(ParseText(text)), c.read) << c.body;
    }
}

TEST(GenericEngine, TreeWalkRefusesBadLevelsAndNodes) {
    Desk_Req req;
    CProtoDesk codec(&req, nullptr);
    const Json::Value object = ParseText(R"({"Market":"1"})");
    // The walk needs a target record, a level from 0 to kMaxTreeDepth, and a name that belongs to
    // the level. The same node is refused at level 1 under an empty name and read there as
    // "ReqParam".
    EXPECT_FALSE(codec.ParseJsonTree(object, true, "", nullptr, 0));
    EXPECT_FALSE(codec.ParseJsonTree(object, true, "", &req, -1));
    EXPECT_FALSE(codec.ParseJsonTree(object, true, "", &req, 1));
    EXPECT_FALSE(codec.ParseJsonTree(object, true, "ReqParam", &req, CProtoParseBase::kMaxTreeDepth + 1));
    EXPECT_TRUE(codec.ParseJsonTree(object, true, "ReqParam", &req, 1));
    EXPECT_EQ(req.Market, 1);
    // A node that is not an object is refused at the root and at the body level alike.
    EXPECT_FALSE(codec.ParseJsonTree(ParseText("[]"), true, "", &req, 0));
    EXPECT_FALSE(codec.ParseJsonTree(ParseText(R"("text")"), true, "ReqParam", &req, 1));

    Json::Value used(Json::objectValue);
    // Writing wants a null value to start from, so even an empty object counts as used. The
    // refused call on the fresh value does not spoil it, since the next call succeeds with it.
    EXPECT_FALSE(codec.MakeJsonTree(used, true, "", &req, 0, true));
    Json::Value fresh;
    EXPECT_FALSE(codec.MakeJsonTree(fresh, true, "", &req, 0, false));
    EXPECT_TRUE(codec.MakeJsonTree(fresh, true, "", &req, 0, true));
}

TEST(GenericEngine, ProvidersAnswerOnlyTheirLevelsAndAnEmptyList) {
    Desk_Ret ret;
    CProtoDesk codec(nullptr, &ret);
    ProtoFieldList fields;
    codec.GetParseObjFields(false, 0, "", fields, &ret);
    // The four head fields come first, and the body follows as an object entry at index 4.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_STREQ(fields[4].strKey, "RetData");
    EXPECT_EQ(fields[4].nType, FLD_OBJECT);
    codec.GetParseObjFields(false, 1, "RetData", fields, &ret);
    EXPECT_EQ(fields.size(), 5u) << "a list that is not empty gets nothing";

    fields.clear();
    // The first argument selects the reply, so the request's body name gets no fields.
    codec.GetParseObjFields(false, 1, "ReqParam", fields, &ret);
    EXPECT_TRUE(fields.empty());
    // A negative element count yields nothing, while a count of 3 both resizes the vector to 3 and
    // lists one entry per element.
    codec.GetParseArrFields(false, 2, "StockArr", -1, fields, &ret.StockArr);
    EXPECT_TRUE(fields.empty());
    codec.GetParseArrFields(false, 2, "StockArr", 3, fields, &ret.StockArr);
    EXPECT_EQ(fields.size(), 3u);
    EXPECT_EQ(ret.StockArr.size(), 3u);
    // The entries point into the vector's storage, so another resize before they are used could
    // leave them dangling.
    EXPECT_EQ(fields[2].pMember, &ret.StockArr[2]);
}

}  // namespace
