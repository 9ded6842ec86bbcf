// Order-side codecs: place order, order status, change order and trade unlock. Their replies carry
// "RetData" whatever the ErrCode.
#include <gtest/gtest.h>

#include <string>

#include "selvane/codecs/trade/ProtoChangeOrder.h"
#include "selvane/codecs/trade/ProtoPlaceOrder.h"
#include "selvane/codecs/trade/ProtoSetOrderStatus.h"
#include "selvane/codecs/trade/ProtoUnlockTrade.h"
#include "support/CodecTestKit.h"

// Checks both directions of the order-side codecs against literal texts. For requests, JSON is
// parsed into a record and a DumpRecord overload flattens that record to key=value text, in which
// unread members show as 0 or empty; two rows write the record back as JSON instead. For replies,
// records are filled by hand, written and compared with the exact wire text. The tests after the
// tables cover what rows cannot: separate header and body steps, the two error codes of a placed
// order, descriptor order, refusal to write twice, and reading that ends early.
static std::string DumpRecord(const PlaceOrder_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("OrderSide", r.OrderSide)(
               "OrderType", r.OrderType)("Price", r.Price)("Qty", r.Qty)("StockCode", r.StockCode)(
               "PriceMode", r.PriceMode)
        .Text();
}

// The members are chained in the codec's reading order, the one checked in
// BodyDescriptorsFollowTheReadingOrder. When reading stops at a required key, the dump therefore
// shows real values up to that point and defaults after it.
static std::string DumpRecord(const SetOrderStatus_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("OrderID", r.OrderID)("LocalID", r.LocalID)(
               "SetOrderStatus", r.SetOrderStatus)
        .Text();
}

// LocalID comes last here, although it stands next to OrderID in the status request. It is read
// after Qty, so a request without Qty leaves it at 0 even when the text has it.
static std::string DumpRecord(const ChangeOrder_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("OrderID", r.OrderID)("Price", r.Price)(
               "Qty", r.Qty)("LocalID", r.LocalID)
        .Text();
}

// The unlock request has no EnvType, so Cookie is the first key read from its body, and without it
// both passwords stay empty.
static std::string DumpRecord(const UnlockTrade_Req& r) {
    return DumpHead(r)("Cookie", r.Cookie)("Password", r.Password)("PasswordMD5", r.PasswordMD5).Text();
}

namespace {

// Body keys are read in order. A required key that is missing, null or a JSON number ends the
// reading, yet the result stays true; a bad header gives false. Without OrderSide, Cookie=77 is
// kept and Price stays 0 although the text has 352400. Optional keys are passed over: without
// OrderID a change still reads Price 1500. Number texts are converted up to the first character
// that does not fit: " 1" gives 1, "-12x" gives -12, "+7.5" gives 7, while "true" and "" give 0.
const ReadCase kRequestCases[] = {
    {"place_order_every_key", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"77","OrderSide":"1","OrderType":"3",)"
     R"("Price":"352400","Qty":"500","StockCode":"00700","PriceMode":"2"}})",
     true,
     "Version=1;Protocol=6003;EnvType=1;Cookie=77;OrderSide=1;OrderType=3;Price=352400;Qty=500;StockCode="
     "00700;"
     "PriceMode=2;"},
    {"place_order_without_ReqParam", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"7003"})", true,
     "Version=1;Protocol=7003;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_with_a_null_ReqParam", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":null})", true,
     "Version=1;Protocol=6003;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_with_a_text_ReqParam", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":"EnvType"})", true,
     "Version=1;Protocol=6003;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_with_an_array_ReqParam", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":[{"EnvType":"1","Cookie":"5"}]})", true,
     "Version=1;Protocol=6003;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_with_a_null_EnvType_stops_before_Cookie", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":null,"Cookie":"77","OrderSide":"1",)"
     R"("OrderType":"3","Price":"1","Qty":"1","StockCode":"00700"}})",
     true,
     "Version=1;Protocol=6003;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_without_OrderSide_stops_there", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"0","Cookie":"77","OrderType":"3",)"
     R"("Price":"352400","Qty":"500","StockCode":"00700","PriceMode":"1"}})",
     true,
     "Version=1;Protocol=6003;EnvType=0;Cookie=77;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_with_a_JSON_number_Price_stops_there", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"77","OrderSide":"1",)"
     R"("OrderType":"3","Price":352400,"Qty":"500","StockCode":"00700","PriceMode":"1"}})",
     true,
     "Version=1;Protocol=6003;EnvType=1;Cookie=77;OrderSide=1;OrderType=3;Price=0;Qty=0;StockCode=;PriceMode="
     "0;"},
    {"place_order_without_StockCode_leaves_PriceMode_unread", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"7003","ReqParam":{"EnvType":"1","Cookie":"77","OrderSide":"2",)"
     R"("OrderType":"1","Price":"175250","Qty":"10","PriceMode":"1"}})",
     true,
     "Version=1;Protocol=7003;EnvType=1;Cookie=77;OrderSide=2;OrderType=1;Price=175250;Qty=10;StockCode=;"
     "PriceMode=0;"},
    {"place_order_without_PriceMode", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"77","OrderSide":"1",)"
     R"("OrderType":"3","Price":"352400","Qty":"500","StockCode":"00700"}})",
     true,
     "Version=1;Protocol=6003;EnvType=1;Cookie=77;OrderSide=1;OrderType=3;Price=352400;Qty=500;StockCode="
     "00700;"
     "PriceMode=0;"},
    {"place_order_with_decimal_texts_read_like_the_C_runtime", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":" 1","Cookie":"-12x","OrderSide":"true",)"
     R"("OrderType":"","Price":"+7.5","Qty":"99999999999","StockCode":"AAPL","PriceMode":false}})",
     true,
     "Version=1;Protocol=6003;EnvType=1;Cookie=-12;OrderSide=0;OrderType=0;Price=7;Qty=99999999999;"
     "StockCode=AAPL;PriceMode=0;"},
    {"place_order_whose_Version_is_a_number_fails_before_the_body", DumpRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":1,"Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"77"}})", false,
     "Version=0;Protocol=0;EnvType=0;Cookie=0;OrderSide=0;OrderType=0;Price=0;Qty=0;StockCode=;PriceMode=0;"},
    {"order_status_every_key", DumpRequest<CProtoSetOrderStatus>, nullptr,
     R"({"Version":"1","Protocol":"6004","ReqParam":{"EnvType":"1","Cookie":"9","OrderID":"81234567890",)"
     R"("LocalID":"17","SetOrderStatus":"0"}})",
     true, "Version=1;Protocol=6004;EnvType=1;Cookie=9;OrderID=81234567890;LocalID=17;SetOrderStatus=0;"},
    {"order_status_without_SetOrderStatus", DumpRequest<CProtoSetOrderStatus>, nullptr,
     R"({"Version":"1","Protocol":"7004","ReqParam":{"EnvType":"0","Cookie":"9","OrderID":"5","LocalID":"6"}})",
     true, "Version=1;Protocol=7004;EnvType=0;Cookie=9;OrderID=5;LocalID=6;SetOrderStatus=0;"},
    {"order_status_without_the_optional_ids", DumpRequest<CProtoSetOrderStatus>, nullptr,
     R"({"Version":"1","Protocol":"6004","ReqParam":{"EnvType":"0","Cookie":"9","SetOrderStatus":"2"}})",
     true, "Version=1;Protocol=6004;EnvType=0;Cookie=9;OrderID=0;LocalID=0;SetOrderStatus=2;"},
    {"change_order_every_key", DumpRequest<CProtoChangeOrder>, nullptr,
     R"({"Version":"1","Protocol":"6005","ReqParam":{"EnvType":"1","Cookie":"3","OrderID":"44","Price":"1500",)"
     R"("Qty":"200","LocalID":"12"}})",
     true, "Version=1;Protocol=6005;EnvType=1;Cookie=3;OrderID=44;Price=1500;Qty=200;LocalID=12;"},
    {"change_order_without_OrderID", DumpRequest<CProtoChangeOrder>, nullptr,
     R"({"Version":"1","Protocol":"7005","ReqParam":{"EnvType":"0","Cookie":"3","Price":"1500","Qty":"200",)"
     R"("LocalID":"12"}})",
     true, "Version=1;Protocol=7005;EnvType=0;Cookie=3;OrderID=0;Price=1500;Qty=200;LocalID=12;"},
    {"change_order_without_Qty_leaves_LocalID_unread", DumpRequest<CProtoChangeOrder>, nullptr,
     R"({"Version":"1","Protocol":"6005","ReqParam":{"EnvType":"0","Cookie":"3","Price":"1500","LocalID":"12"}})",
     true, "Version=1;Protocol=6005;EnvType=0;Cookie=3;OrderID=0;Price=1500;Qty=0;LocalID=0;"},
    {"change_order_without_Price_stops_there", DumpRequest<CProtoChangeOrder>, nullptr,
     R"({"Version":"1","Protocol":"6005","ReqParam":{"EnvType":"0","Cookie":"3","OrderID":"44","Qty":"200",)"
     R"("LocalID":"12"}})",
     true, "Version=1;Protocol=6005;EnvType=0;Cookie=3;OrderID=44;Price=0;Qty=0;LocalID=0;"},
    {"unlock_both_passwords", DumpRequest<CProtoUnlockTrade>, nullptr,
     R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8","Password":"密码123",)"
     R"("PasswordMD5":"e10adc3949ba59abbe56e057f20f883e"}})",
     true, "Version=1;Protocol=6006;Cookie=8;Password=密码123;PasswordMD5=e14fcd72fc01736928c70c08a0328de5;"},
    {"unlock_without_passwords", DumpRequest<CProtoUnlockTrade>, nullptr,
     R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8"}})", true,
     "Version=1;Protocol=6006;Cookie=8;Password=;PasswordMD5=;"},
    {"unlock_with_a_number_Password_goes_on", DumpRequest<CProtoUnlockTrade>, nullptr,
     R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8","Password":123456,"PasswordMD5":"ab"}})",
     true, "Version=1;Protocol=6006;Cookie=8;Password=;PasswordMD5=ab;"},
    {"unlock_without_Cookie_reads_nothing_more", DumpRequest<CProtoUnlockTrade>, nullptr,
     R"({"Version":"1","Protocol":"6006","ReqParam":{"Password":"x","PasswordMD5":"ab"}})", true,
     "Version=1;Protocol=6006;Cookie=0;Password=;PasswordMD5=;"},
    {"place_order_written_back_sorted_with_PriceMode_0", ReadRequest<CProtoPlaceOrder>, nullptr,
     R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"77","OrderSide":"1",)"
     R"("OrderType":"3","Price":"352400","Qty":"500","StockCode":"00700"}})",
     true,
     R"({"Protocol":"6003","ReqParam":{"Cookie":"77","EnvType":"1","OrderSide":"1","OrderType":"3",)"
     R"("Price":"352400","PriceMode":"0","Qty":"500","StockCode":"00700"},"Version":"1"})"},
    {"unlock_written_back_with_empty_passwords", ReadRequest<CProtoUnlockTrade>, nullptr,
     R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8"}})", true,
     R"({"Protocol":"6006","ReqParam":{"Cookie":"8","Password":"","PasswordMD5":""},"Version":"1"})"},
};

// The prefix TradeOrderRequests keeps these rows apart from the HK query instantiation of the same
// CodecReadTest suite.
INSTANTIATE_TEST_SUITE_P(TradeOrderRequests, CodecReadTest, ::testing::ValuesIn(kRequestCases), ReadCaseName);

// Builds a placed-order reply with each body member set, which the tests then adjust. LocalID and
// OrderID are above 4294967295, so a codec that cut ids to 32 bits would change the text.
PlaceOrder_Ret PlacedOrder(std::int32_t protocol) {
    PlaceOrder_Ret ret;
    ret.Protocol = protocol;
    ret.EnvType = 1;
    ret.Cookie = 77;
    ret.LocalID = 1234567890123LL;
    ret.SvrResult = 0;
    ret.OrderID = 9876543210LL;
    ret.OrderType = 3;
    ret.OrderSide = 1;
    ret.Status = 2;
    ret.StockCode = L"00700";
    ret.StockName = L"腾讯控股";
    ret.Price = 352400;
    ret.Qty = 500;
    ret.DealtQty = 100;
    ret.DealtAvgPrice = 352200;
    ret.SubmitedTime = 1500000000;
    ret.UpdatedTime = 1500000060;
    // This is the member declared in PlaceOrder_Ret, which hides the one inherited from ProtoHead.
    // The header code stays at its default, so the placed_order row expects "0" at the outer level
    // and "-7" inside RetData.
    ret.ErrCode = -7;
    return ret;
}

// A body member that is not set is still written, as "0" or as an empty text, so a refusal has the
// same keys as a success. These rows name no reading function, unlike the HK query ones; reading
// replies back is tested separately below.
const WriteCase kReplyCases[] = {
    {"placed_order", [] { return WriteReply<CProtoPlaceOrder>(PlacedOrder(6003)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6003","RetData":{"Cookie":"77","DealtAvgPrice":"352200",)"
     R"("DealtQty":"100","EnvType":"1","ErrCode":"-7","LocalID":"1234567890123","OrderID":"9876543210",)"
     R"("OrderSide":"1","OrderType":"3","Price":"352400","Qty":"500","Status":"2","StockCode":"00700",)"
     R"("StockName":"腾讯控股","SubmitedTime":"1500000000","SvrResult":"0","UpdatedTime":"1500000060"},)"
     R"("Version":"1"})"},
    {"refused_order_keeps_its_body",
     [] {
         PlaceOrder_Ret ret;
         ret.Protocol = 7003;
         // The qualifier is needed. Plain ret.ErrCode = 404 would set the order's own code, giving
         // "404" inside RetData and leaving "0" in the header.
         ret.ProtoHead::ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         ret.Cookie = 5;
         ret.SvrResult = -1;
         return WriteReply<CProtoPlaceOrder>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"7003","RetData":{"Cookie":"5","DealtAvgPrice":"0",)"
     R"("DealtQty":"0","EnvType":"0","ErrCode":"0","LocalID":"0","OrderID":"0","OrderSide":"0","OrderType":"0",)"
     R"("Price":"0","Qty":"0","Status":"0","StockCode":"","StockName":"","SubmitedTime":"0","SvrResult":"-1",)"
     R"("UpdatedTime":"0"},"Version":"1"})"},
    {"order_status_set",
     [] {
         SetOrderStatus_Ret ret;
         ret.Protocol = 6004;
         ret.EnvType = 1;
         ret.Cookie = 9;
         // Beyond the 32-bit range, like the OrderID in the status request row, so both directions
         // are held to 64 bits.
         ret.OrderID = 81234567890LL;
         ret.LocalID = 17;
         ret.SvrResult = 3;
         return WriteReply<CProtoSetOrderStatus>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6004","RetData":{"Cookie":"9","EnvType":"1",)"
     R"("LocalID":"17","OrderID":"81234567890","SvrResult":"3"},"Version":"1"})"},
    {"order_status_timed_out",
     [] {
         SetOrderStatus_Ret ret;
         ret.Protocol = 7004;
         // No qualifier here: the body of this reply has no ErrCode of its own, so the plain name
         // reaches the header's code.
         ret.ErrCode = 502;
         ret.ErrDesc = "协议超时";
         ret.Cookie = 9;
         return WriteReply<CProtoSetOrderStatus>(ret);
     },
     R"({"ErrCode":"502","ErrDesc":"协议超时","Protocol":"7004","RetData":{"Cookie":"9","EnvType":"0",)"
     R"("LocalID":"0","OrderID":"0","SvrResult":"0"},"Version":"1"})"},
    {"order_changed",
     [] {
         ChangeOrder_Ret ret;
         ret.Protocol = 6005;
         ret.EnvType = 0;
         ret.Cookie = 3;
         ret.OrderID = 44;
         // A negative id must keep its sign on the wire, so LocalID cannot be written as an
         // unsigned number.
         ret.LocalID = -2;
         ret.SvrResult = 0;
         return WriteReply<CProtoChangeOrder>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6005","RetData":{"Cookie":"3","EnvType":"0",)"
     R"("LocalID":"-2","OrderID":"44","SvrResult":"0"},"Version":"1"})"},
    {"change_refused_by_the_host",
     [] {
         ChangeOrder_Ret ret;
         ret.Protocol = 7005;
         ret.ErrCode = 400;
         ret.ErrDesc = "发送失败";
         ret.Cookie = 3;
         // OrderID reaches the text although ErrCode is 400. The body is taken from the record as
         // it stands and is not blanked on an error; the ids and results left alone come out as
         // "0".
         ret.OrderID = 44;
         return WriteReply<CProtoChangeOrder>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"发送失败","Protocol":"7005","RetData":{"Cookie":"3","EnvType":"0",)"
     R"("LocalID":"0","OrderID":"44","SvrResult":"0"},"Version":"1"})"},
    {"unlocked",
     [] {
         // The reply has no EnvType either, just Cookie and SvrResult. SvrResult is not set here
         // and is written as "0", which is also what a success looks like.
         UnlockTrade_Ret ret;
         ret.Protocol = 6006;
         ret.Cookie = 8;
         return WriteReply<CProtoUnlockTrade>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6006","RetData":{"Cookie":"8","SvrResult":"0"},"Version":"1"})"},
    {"unlock_failed",
     [] {
         UnlockTrade_Ret ret;
         ret.Protocol = 6006;
         // The failure is told twice, by ErrCode in the header and by SvrResult in the body. The
         // codec does not derive one from the other: in the order status time-out row the code is
         // 502 and SvrResult stays 0.
         ret.ErrCode = 1;
         ret.ErrDesc = "发送请求失败!";
         ret.Cookie = 8;
         ret.SvrResult = 1;
         return WriteReply<CProtoUnlockTrade>(ret);
     },
     R"({"ErrCode":"1","ErrDesc":"发送请求失败!","Protocol":"6006","RetData":{"Cookie":"8","SvrResult":"1"},)"
     R"("Version":"1"})"},
};

INSTANTIATE_TEST_SUITE_P(TradeOrderReplies, CodecWriteTest, ::testing::ValuesIn(kReplyCases), WriteCaseName);

// The handlers write these replies with the header and body steps; the bytes are the same.
TEST(TradeOrderCodecs, HeadAndBodyStepsWriteTheSameReply) {
    PlaceOrder_Ret ret = PlacedOrder(6003);
    // An error code is set so that the comparison also shows the body step writing RetData in
    // spite of it.
    ret.ProtoHead::ErrCode = 502;
    ret.ErrDesc = "协议超时";
    // The request pointer is null because just the reply side is used. The codec is given the
    // address of ret, so ret has to live at least as long as the codec.
    CProtoPlaceOrder codec(nullptr, &ret);
    Json::Value root;
    // Both steps add to the same root: this one the header keys, the next one RetData. If either
    // fails the root is incomplete and comparing it would say nothing, so the test ends there.
    ASSERT_TRUE(CProtoParseBase::MakeRetHead(root, ret));
    ASSERT_TRUE(codec.MakeRetBody(root, ret));
    // Compares the two ways of writing with each other; the exact text for both is pinned in the
    // next test.
    EXPECT_EQ(WireText(root), WriteReply<CProtoPlaceOrder>(ret));
}

// The record's ErrCode is the order's own code; the reply's code is ProtoHead::ErrCode. Both writing paths
// put each on the wire in its own place, and reading gives each back to its own member.
TEST(TradeOrderCodecs, HeaderAndOrderErrorCodesStayApart) {
    PlaceOrder_Ret ret = PlacedOrder(7003);
    ret.ProtoHead::ErrCode = 502;
    ret.ErrDesc = "协议超时";
    ret.ErrCode = 7;
    // The code 502 stands at the outer level and 7 inside RetData. Both have the key ErrCode, so
    // swapping them would still give well-formed JSON with the same keys, and just the values tell
    // them apart.
    const std::string expected =
        R"({"ErrCode":"502","ErrDesc":"协议超时","Protocol":"7003","RetData":{"Cookie":"77",)"
        R"("DealtAvgPrice":"352200","DealtQty":"100","EnvType":"1","ErrCode":"7","LocalID":"1234567890123",)"
        R"("OrderID":"9876543210","OrderSide":"1","OrderType":"3","Price":"352400","Qty":"500","Status":"2",)"
        R"("StockCode":"00700","StockName":"腾讯控股","SubmitedTime":"1500000000","SvrResult":"0",)"
        R"("UpdatedTime":"1500000060"},"Version":"1"})";
    EXPECT_EQ(WriteReply<CProtoPlaceOrder>(ret), expected);

    // The same record goes through the separate steps as well, because a mix-up of the two members
    // could happen in one writing path and not in the other.
    CProtoPlaceOrder codec(nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(CProtoParseBase::MakeRetHead(root, ret));
    ASSERT_TRUE(codec.MakeRetBody(root, ret));
    EXPECT_EQ(WireText(root), expected);

    // A new record, so the codes 502 and 7 can have come from nowhere but the text.
    PlaceOrder_Ret read;
    ASSERT_TRUE(ParseReply<CProtoPlaceOrder>(expected, read));
    EXPECT_EQ(read.ProtoHead::ErrCode, 502);
    EXPECT_EQ(read.ErrCode, 7);
}

// The body descriptors come in reading order and point into the record handed in.
TEST(TradeOrderCodecs, BodyDescriptorsFollowTheReadingOrder) {
    PlaceOrder_Req req;
    PlaceOrder_Ret ret;
    // Neither a request nor a reply is bound to the codec: the descriptor methods work on the
    // record passed to them.
    CProtoPlaceOrder codec;
    ProtoFieldList fields;
    codec.GetReqBodyFields(fields, req);
    EXPECT_EQ(KeysOf(fields), "EnvType,Cookie,OrderSide,OrderType,Price,Qty,StockCode,PriceMode");
    EXPECT_EQ(fields.back().pMember, &req.PriceMode);
    // PriceMode is both the last key and optional, so leaving it out cannot cut off another
    // member.
    EXPECT_EQ(fields.back().nOptional, kProtoOptional);
    fields.clear();
    codec.GetRetBodyFields(fields, ret);
    EXPECT_EQ(KeysOf(fields),
              "EnvType,Cookie,LocalID,SvrResult,OrderID,OrderType,OrderSide,Status,StockCode,"
              "StockName,Price,Qty,DealtQty,DealtAvgPrice,SubmitedTime,UpdatedTime,ErrCode");
    // The last reply descriptor must point at the order's own code. The header has a member of the
    // same name, and an address taken through ProtoHead would compare unequal here.
    EXPECT_EQ(fields.back().pMember, &ret.ErrCode);
    EXPECT_EQ(fields.back().nType, FLD_INT32);

    ChangeOrder_Req change;
    fields.clear();
    // The codec is a temporary that is gone before KeysOf runs. The descriptors must therefore
    // stay usable without it and depend on the record alone.
    CProtoChangeOrder().GetReqBodyFields(fields, change);
    EXPECT_EQ(KeysOf(fields), "EnvType,Cookie,OrderID,Price,Qty,LocalID");
    SetOrderStatus_Req status;
    fields.clear();
    CProtoSetOrderStatus().GetReqBodyFields(fields, status);
    EXPECT_EQ(KeysOf(fields), "EnvType,Cookie,OrderID,LocalID,SetOrderStatus");
}

// Writing refuses a root that already has the reply in it instead of replacing the keys, so each
// reply needs an empty Json::Value.
TEST(TradeOrderCodecs, ReplyIsNeverWrittenOverAnExistingBody) {
    UnlockTrade_Ret ret;
    ret.Protocol = 6006;
    ret.Cookie = 8;
    CProtoUnlockTrade codec(nullptr, &ret);
    Json::Value root;
    ASSERT_TRUE(codec.MakeRetJson(root));
    const std::string first = WireText(root);
    // The record is changed between the attempts. If a later call wrote the body again, the Cookie
    // in the text would turn from 8 to 9 and the last comparison would fail.
    ret.Cookie = 9;
    EXPECT_FALSE(codec.MakeRetJson(root));
    // The body step refuses on its own as well, so the rule also holds for code that writes header
    // and body separately.
    EXPECT_FALSE(codec.MakeRetBody(root, ret));
    EXPECT_EQ(WireText(root), first);
}

// Writes, reads and writes again, once for a success and once for a refusal. Unlike the list
// replies of the HK queries, these have their body read with a nonzero code too.
TEST(TradeOrderCodecs, RepliesReadBackWhateverTheErrCode) {
    for (const std::int64_t errCode : {0, 404}) {
        PlaceOrder_Ret sent = PlacedOrder(6003);
        sent.ProtoHead::ErrCode = errCode;
        const std::string text = WriteReply<CProtoPlaceOrder>(sent);
        PlaceOrder_Ret read;
        ASSERT_TRUE(ParseReply<CProtoPlaceOrder>(text, read)) << errCode;
        EXPECT_EQ(read.ProtoHead::ErrCode, errCode);
        // The order's code stays at -7 in both rounds, so the header code has no influence on it.
        EXPECT_EQ(read.ErrCode, -7);
        EXPECT_EQ(read.StockName, L"腾讯控股");
        // Equal texts after the second writing show that no member on the wire was lost or
        // altered, without naming each one.
        EXPECT_EQ(WriteReply<CProtoPlaceOrder>(read), text);
    }
}

// In a reply a missing required key makes reading return false, whereas a request cut short still
// returns true. Members read before the gap keep their values, so a false result can come with a
// partly filled record.
TEST(TradeOrderCodecs, ReplyReadingStopsAtAMissingRequiredKey) {
    // Ends just before the body with the outer object open: each use appends the body object and
    // one more closing brace.
    const std::string head = R"({"ErrCode":"0","ErrDesc":"","Protocol":"6003","Version":"1","RetData":)";
    // OrderID is optional in this reply. It stays 0 and reading goes on through the later keys, so
    // UpdatedTime still becomes 9.
    PlaceOrder_Ret withoutOrderId;
    EXPECT_TRUE(ParseReply<CProtoPlaceOrder>(
        head +
            R"({"Cookie":"7","DealtAvgPrice":"1","DealtQty":"2","EnvType":"1","ErrCode":"0","LocalID":"3",)"
            R"("OrderSide":"1","OrderType":"1","Price":"4","Qty":"5","Status":"6","StockCode":"A",)"
            R"("StockName":"B","SubmitedTime":"8","SvrResult":"0","UpdatedTime":"9"}})",
        withoutOrderId));
    EXPECT_EQ(withoutOrderId.OrderID, 0);
    EXPECT_EQ(withoutOrderId.UpdatedTime, 9);

    // LocalID is the third key read, after EnvType and Cookie. Cookie therefore has 7, while
    // SvrResult and Status stay 0 although the text gives 1 and 6.
    PlaceOrder_Ret withoutLocalId;
    EXPECT_FALSE(ParseReply<CProtoPlaceOrder>(
        head + R"({"Cookie":"7","EnvType":"1","SvrResult":"1","OrderID":"2","Status":"6"}})",
        withoutLocalId));
    EXPECT_EQ(withoutLocalId.Cookie, 7);
    EXPECT_EQ(withoutLocalId.SvrResult, 0);
    EXPECT_EQ(withoutLocalId.Status, 0);

    // The status reply treats both ids as optional, so SvrResult is still read after them. ErrDesc
    // is absent from the header too, and reading succeeds without it.
    SetOrderStatus_Ret statusWithoutIds;
    EXPECT_TRUE(ParseReply<CProtoSetOrderStatus>(
        R"({"ErrCode":"0","Protocol":"6004","Version":"1","RetData":{"Cookie":"7","EnvType":"1","SvrResult":"2"}})",
        statusWithoutIds));
    EXPECT_EQ(statusWithoutIds.SvrResult, 2);

    // The same body keys that suffice for a status reply fail here. A change reply does not read
    // without its ids, and since they come before SvrResult, the 2 in the text is not taken.
    ChangeOrder_Ret changeWithoutIds;
    EXPECT_FALSE(ParseReply<CProtoChangeOrder>(
        R"({"ErrCode":"0","Protocol":"6005","Version":"1","RetData":{"Cookie":"7","EnvType":"1","SvrResult":"2"}})",
        changeWithoutIds));
    EXPECT_EQ(changeWithoutIds.SvrResult, 0);

    // A reply without RetData fails to read although its header is complete. In the request rows,
    // by contrast, a missing ReqParam gives true with all body members at their defaults.
    UnlockTrade_Ret withoutBody;
    EXPECT_FALSE(
        ParseReply<CProtoUnlockTrade>(R"({"ErrCode":"0","Protocol":"6006","Version":"1"})", withoutBody));
}

}  // namespace
