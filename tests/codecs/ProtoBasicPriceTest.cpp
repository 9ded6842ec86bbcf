/*
 * Checks the basic price codec in both directions: records are turned into a value tree and then
 * wire text, and texts are parsed into a tree and read back into records. The codec works on
 * records owned by the caller, passed as pointers with the request first and the reply second, and
 * an operation whose record is absent fails. The reply's error code decides whether a body is
 * written or demanded. Request cases start from preset field values, so a field that was cleared
 * can be told from one that was never touched.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Utf8.h"
#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "support/CodecTestKit.h"

namespace {

// ErrCode and ErrDesc keep their defaults, which the tests rely on as the success state. Volume
// and Turnover exceed 32 bits, so a narrowing anywhere on the way would show.
BasicPrice_Ret FilledReply() {
    BasicPrice_Ret ret;
    ret.Protocol = 1001;
    ret.High = 352000;
    ret.Open = 350000;
    ret.Low = 349000;
    ret.Close = 351000;
    ret.CurPrice = 351000;
    ret.LastClose = 348000;
    ret.Volume = 12345678901LL;
    ret.Turnover = 4321098765432LL;
    ret.Market = 1;
    ret.StockCode = "00700";
    ret.Time = 1500000000;
    ret.LotSize = 100;
    ret.PriceSpread = 200;
    return ret;
}

// Passes a null request because only the reply side is used. The returned text still ends with the
// "\r\n\r\n" that SerializeJson adds.
std::string Written(BasicPrice_Ret& ret) {
    CProtoBasicPrice codec(nullptr, &ret);
    Json::Value root;
    EXPECT_TRUE(codec.MakeRetJson(root));
    std::string text;
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    return text;
}

TEST(ProtoBasicPrice, SuccessReplyCarriesEveryBodyKeySortedWithIntegersAsStrings) {
    BasicPrice_Ret ret = FilledReply();
    // Json::Value keeps object members sorted by key, so Close comes first here although the field
    // table starts with High. The empty ErrDesc is written too.
    EXPECT_EQ(
        Written(ret),
        R"({"ErrCode":"0","ErrDesc":"","Protocol":"1001","RetData":{"Close":"351000","CurPrice":"351000",)"
        R"("High":"352000","LastClose":"348000","LotSize":"100","Low":"349000","Market":"1",)"
        R"("Open":"350000","PriceSpread":"200","StockCode":"00700","Time":"1500000000",)"
        R"("Turnover":"4321098765432","Volume":"12345678901"},"Version":"1"})"
        "\r\n\r\n");
}

TEST(ProtoBasicPrice, ErrorReplyIsTheHeaderAlone) {
    BasicPrice_Ret ret = FilledReply();
    // The body fields stay filled, so it is the non-zero code alone that keeps RetData out of the
    // text.
    ret.ErrCode = 404;
    ret.ErrDesc = "参数错误！";
    EXPECT_EQ(Written(ret), R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1001","Version":"1"})"
                            "\r\n\r\n");
}

// The reply the request intake sends for a protocol number outside the served ranges.
std::string IntakeReplyFor(const std::string& line) {
    Json::Value request;
    EXPECT_TRUE(CProtoParseBase::ParseJsonText(line.data(), static_cast<int>(line.size()), request));
    BasicPrice_Ret ret;
    ret.Protocol = CProtoParseBase::GetProtocolID(request);
    // Any non-zero code gives a reply without a body, so the unset price fields do not reach the
    // text.
    ret.ErrCode = 403;
    ret.ErrDesc = WideToUtf8(L"协议命令号错误");
    return Written(ret);
}

TEST(ProtoBasicPrice, WritesTheIntakeRefusalWithTheNumberRead) {
    // The expected UTF-8 is spelled out as bytes, three for each of the seven wide characters, so
    // the conversion is checked independently of how this source file is encoded.
    const std::string desc =
        "\xE5\x8D\x8F\xE8\xAE\xAE\xE5\x91\xBD\xE4\xBB\xA4\xE5\x8F\xB7\xE9\x94\x99\xE8\xAF\xAF";
    // Only a protocol given as a string is read, including a negative one: the number 1001 gives
    // "0", the same as a missing key. The first line also shows that a trailing line break does
    // not disturb parsing.
    const struct {
        const char* line;
        const char* protocol;
    } cases[] = {
        {R"({"Version":"1","Protocol":"5000","ReqParam":{}})"
         "\r\n",
         "5000"},
        {R"({"Version":"1","Protocol":"1000"})", "1000"},
        {R"({"Version":"1","Protocol":"-3"})", "-3"},
        {R"({"Version":"1","Protocol":1001})", "0"},
        {R"({"Version":"2"})", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntakeReplyFor(c.line), R"({"ErrCode":"403","ErrDesc":")" + desc + R"(","Protocol":")" +
                                              c.protocol + R"(","Version":"1"})" + "\r\n\r\n")
            << c.line;
}

TEST(ProtoBasicPrice, ReplyReadsBackOnlyWithItsBodyWhenErrCodeIsZero) {
    BasicPrice_Ret written = FilledReply();
    const std::string text = Written(written);
    BasicPrice_Ret read;
    CProtoBasicPrice codec(nullptr, &read);
    ASSERT_TRUE(codec.ParseRetJson(ParseText(text)));
    EXPECT_EQ(read.Volume, 12345678901LL);
    EXPECT_EQ(read.Turnover, 4321098765432LL);
    EXPECT_EQ(read.StockCode, "00700");
    EXPECT_EQ(read.PriceSpread, 200);

    // One record serves three readings: code 0 without RetData fails, code 404 without it
    // succeeds, and code 0 with only part of the body fails.
    BasicPrice_Ret missing;
    CProtoBasicPrice missing_codec(nullptr, &missing);
    EXPECT_FALSE(missing_codec.ParseRetJson(ParseText(R"({"Version":"1","Protocol":"1001","ErrCode":"0"})")));
    EXPECT_TRUE(
        missing_codec.ParseRetJson(ParseText(R"({"Version":"1","Protocol":"1001","ErrCode":"404"})")));
    EXPECT_FALSE(missing_codec.ParseRetJson(ParseText(
        R"({"Version":"1","Protocol":"1001","ErrCode":"0","RetData":{"High":"1","Open":"2","Low":"3"}})")));
    // Fields are stored as they are read: High, Open and Low arrive before the missing Close ends
    // the reading, so a failed call can leave a partly filled record.
    EXPECT_EQ(missing.Low, 3);
}

// The market and code are what the record must hold after reading, not what the text says.
struct RequestCase {
    const char* text;
    int market;
    const char* code;
};

TEST(ProtoBasicPrice, RequestReadingStopsAtTheFirstBadRequiredField) {
    const RequestCase cases[] = {
        {R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})", 1, "00700"},
        {R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":1,"StockCode":"00700"}})", 0, "prev"},
        {R"({"Version":"1","Protocol":"1001","ReqParam":{"StockCode":"00700"}})", 0, "prev"},
        {R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"2","StockCode":7}})", 2, ""},
        {R"({"Version":"1","Protocol":"1001","ReqParam":"Market"})", 0, "prev"},
        {R"({"Version":"1","Protocol":"1001","ReqParam":null})", 9, "prev"},
        {R"({"Version":"1","Protocol":"1001"})", 9, "prev"},
    };
    for (const RequestCase& c : cases) {
        // With 9 and "prev" preset, a bad field shows as cleared and later ones as untouched: a
        // numeric Market gives 0 and leaves "prev", while Market "2" with a numeric StockCode
        // gives 2 and "". A null or absent ReqParam leaves both presets.
        BasicPrice_Req req;
        req.Market = 9;
        req.StockCode = "prev";
        CProtoBasicPrice codec(&req);
        // The call returns true in all these cases, even with a bad body, so the result alone does
        // not tell a caller that the body was read.
        EXPECT_TRUE(codec.ParseReqJson(ParseText(c.text))) << c.text;
        EXPECT_EQ(req.Protocol, 1001) << c.text;
        EXPECT_EQ(req.Market, c.market) << c.text;
        EXPECT_EQ(req.StockCode, c.code) << c.text;
    }
}

TEST(ProtoBasicPrice, RequestWithABadHeadFailsAndLeavesTheBodyUnread) {
    BasicPrice_Req req;
    CProtoBasicPrice codec(&req);
    EXPECT_FALSE(
        codec.ParseReqJson(ParseText(R"({"Version":1,"Protocol":"1001","ReqParam":{"Market":"1"}})")));
    // The text offers Market "1", so the default 0 shows that reading ended at the numeric
    // Version.
    EXPECT_EQ(req.Market, 0);
}

TEST(ProtoBasicPrice, OperationsWithoutTheirRecordFail) {
    CProtoBasicPrice codec;
    Json::Value root;
    EXPECT_FALSE(codec.ParseReqJson(ParseText(R"({"Version":"1","Protocol":"1001"})")));
    EXPECT_FALSE(codec.ParseRetJson(ParseText(R"({"Version":"1","Protocol":"1001","ErrCode":"1"})")));
    EXPECT_FALSE(codec.MakeReqJson(root));
    EXPECT_FALSE(codec.MakeRetJson(root));
    // A refused write must leave the caller's tree as it was, here still null.
    EXPECT_TRUE(root.isNull());
}

TEST(ProtoBasicPrice, RequestWritesItsBodyUnderReqParam) {
    BasicPrice_Req req;
    req.Protocol = 1001;
    req.Market = 3;
    req.StockCode = "600000";
    CProtoBasicPrice codec(&req);
    Json::Value root;
    ASSERT_TRUE(codec.MakeReqJson(root));
    EXPECT_EQ(WireText(root),
              R"({"Protocol":"1001","ReqParam":{"Market":"3","StockCode":"600000"},"Version":"1"})");
    // The same root is now filled and the second call fails, so each request needs a fresh null
    // root.
    EXPECT_FALSE(codec.MakeReqJson(root));
}

TEST(ProtoBasicPrice, BodyFieldsComeInTableOrder) {
    BasicPrice_Ret ret;
    CProtoBasicPrice codec(nullptr, &ret);
    ProtoFieldList fields;
    codec.GetRetBodyFields(fields, ret);
    // The order matters beyond looks, since reading goes down the table and stops at the first bad
    // field.
    const char* const order[] = {"High",     "Open",      "Low",        "Close",  "Volume",
                                 "Turnover", "LastClose", "CurPrice",   "Market", "StockCode",
                                 "Time",     "LotSize",   "PriceSpread"};
    // An assertion, not an expectation, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(fields.size(), std::size(order));
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_STREQ(fields[i].strKey, order[i]);
    EXPECT_EQ(fields[4].nType, FLD_INT64);
    // Rows point into the caller's record, so the record has to outlive the list.
    EXPECT_EQ(fields[4].pMember, &ret.Volume);
}

}  // namespace
