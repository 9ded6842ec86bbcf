// Order and deal subscription (6100, 7100) and the pushes (6200, 7200, 6201, 7201): bodies only with
// ErrCode 0, push bodies made of the query items.
#include <gtest/gtest.h>

#include <string>

#include "TradeQuerySamples.h"
#include "selvane/codecs/trade/ProtoPushHKDeal.h"
#include "selvane/codecs/trade/ProtoPushHKOrder.h"
#include "selvane/codecs/trade/ProtoPushUSDeal.h"
#include "selvane/codecs/trade/ProtoPushUSOrder.h"
#include "selvane/codecs/trade/ProtoSubHKOrderDeal.h"
#include "selvane/codecs/trade/ProtoSubUSOrderDeal.h"

// Runs the subscription and push codecs from tables of cases: a request text is read into a record
// and dumped as "Key=value;" pairs, a reply record is written and compared with exact JSON.
// Separate tests cover what a table row can't show, such as a second write, the two ErrCode
// members of an order push and a record left half filled. The small builders below give full
// records, so a missing body comes from the codec and not from empty data. This overload serves
// the HK and the US subscription alike and names each member by hand, so the expected dumps depend
// on its order.
static std::string DumpRecord(const SubHKOrderDeal_Req& r) {
    return DumpHead(r)("Cookie", r.Cookie)("EnvType", r.EnvType)("OrderID", r.OrderID)(
               "SubOrder", r.SubOrder)("SubDeal", r.SubDeal)("FirstPush", r.FirstPush)
        .Text();
}

// The request side of a push codec.
static std::string DumpRecord(const ProtoHead& r) {
    // The push request cases dump only Version and Protocol, because the push codecs take a bare
    // ProtoHead as their request. Subscription records still reach the overload above, which is
    // the closer match.
    return DumpHead(r).Text();
}

namespace {

// The subscription rows pin the reading order Cookie, EnvType, OrderID, SubOrder, SubDeal,
// FirstPush. OrderID may be absent or of the wrong JSON type: it stays empty and reading goes on.
// Any other missing key ends the reading there, yet the parse still returns true: without SubDeal,
// a FirstPush of "1" in the text is dumped as 0. Callers therefore can't take true as a sign that
// all members were filled. Only a broken header fails, as in the last row, where the missing
// Version also leaves Protocol at 0.
const ReadCase kRequestCases[] = {
    {"subscription_every_key", DumpRequest<CProtoSubHKOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":"22,23",)"
     R"("SubOrder":"1","SubDeal":"0","FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=22,23;SubOrder=1;SubDeal=0;FirstPush=1;"},
    {"subscription_without_OrderID", DumpRequest<CProtoSubUSOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","EnvType":"0","SubOrder":"1","SubDeal":"1",)"
     R"("FirstPush":"0"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=1;SubDeal=1;FirstPush=0;"},
    {"subscription_with_a_JSON_number_OrderID_goes_on", DumpRequest<CProtoSubHKOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":22,"SubOrder":"1",)"
     R"("SubDeal":"1","FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=;SubOrder=1;SubDeal=1;FirstPush=1;"},
    {"subscription_without_SubOrder_stops_there", DumpRequest<CProtoSubHKOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":"22","SubDeal":"1",)"
     R"("FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=22;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"subscription_without_SubDeal_leaves_FirstPush_unread", DumpRequest<CProtoSubUSOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","EnvType":"0","SubOrder":"1","FirstPush":"1"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=1;SubDeal=0;FirstPush=0;"},
    {"subscription_without_EnvType", DumpRequest<CProtoSubUSOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","OrderID":"22","SubOrder":"1","SubDeal":"1",)"
     R"("FirstPush":"1"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"subscription_without_Cookie_reads_nothing", DumpRequest<CProtoSubHKOrderDeal>, nullptr,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"EnvType":"1","OrderID":"22","SubOrder":"1"}})", true,
     "Version=1;Protocol=6100;Cookie=0;EnvType=0;OrderID=;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"push_request_side_takes_any_ReqParam", DumpRequest<CProtoPushHKOrder>, nullptr,
     R"({"Version":"1","Protocol":"6200","ReqParam":{"LocalID":5}})", true, "Version=1;Protocol=6200;"},
    {"push_request_side_takes_a_text_ReqParam", DumpRequest<CProtoPushUSDeal>, nullptr,
     R"({"Version":"1","Protocol":"7201","ReqParam":"x"})", true, "Version=1;Protocol=7201;"},
    {"push_request_side_needs_its_header", DumpRequest<CProtoPushHKDeal>, nullptr,
     R"({"Protocol":"6201","ReqParam":{}})", false, "Version=0;Protocol=0;"},
};

// GoogleTest needs unique test names of letters, digits and underscores from the name generator,
// so keep the names of new rows in that form.
INSTANTIATE_TEST_SUITE_P(OrderDealPushRequests, CodecReadTest, ::testing::ValuesIn(kRequestCases),
                         ReadCaseName);

TEST(OrderDealPushCodecs, PushRequestSideWritesAnEmptyReqParamOnce) {
    ProtoHead head;
    head.Protocol = 7200;
    // The codec gets no reply record, as only its request side is used here.
    CProtoPushUSOrder codec(&head, nullptr);
    Json::Value root;
    // A failed first write would make the text comparison below pointless, so it ends the test.
    ASSERT_TRUE(codec.MakeReqJson(root));
    // Version was never set, so the "1" is the default of ProtoHead. The keys come out sorted
    // because a Json::Value object keeps them in that order, not in the order they were added.
    EXPECT_EQ(WireText(root), R"({"Protocol":"7200","ReqParam":null,"Version":"1"})");
    // Writing again into the same root is refused, so a caller needs a fresh Json::Value for each
    // message.
    EXPECT_FALSE(codec.MakeReqJson(root));
}

// Fills the body whatever errCode is, so that the refused cases prove the codec drops it.
// SubOrderSuc and SubDealSuc hold mirrored values, which makes a mix-up of the two keys visible.
SubHKOrderDeal_Ret Subscribed(std::int32_t protocol, std::int64_t errCode) {
    SubHKOrderDeal_Ret ret;
    ret.Protocol = protocol;
    ret.ErrCode = errCode;
    ret.Cookie = 42;
    ret.EnvType = 1;
    ret.OrderID = "22,23";
    ret.SubOrderSuc = "1,0";
    ret.SubDealSuc = "0,1";
    return ret;
}

// Builds one order push for both markets; the caller's protocol number tells them apart. The
// header's ErrCode keeps its default 0, so the body is written.
PushHKOrder_Ret OrderPush(std::int32_t protocol) {
    PushHKOrder_Ret ret;
    // Assigning through the item base copies the order members alone and leaves the header part
    // untouched. LocalID 11 comes along too, yet neither push writes it.
    static_cast<QueryHKOrder_HKOrderArrItem&>(ret) = SampleOrder();
    ret.Protocol = protocol;
    ret.EnvType = 1;
    // This is the order's own ErrCode, not the header's. It has to follow the item copy, which
    // would otherwise put the sample's 0 back; the HK push then shows "5" inside RetData and "0"
    // outside.
    ret.ErrCode = 5;
    return ret;
}

// Uses the history deal because the HK push carries ContraBrokerID and ContraBrokerName as well as
// the eight plain deal keys.
PushHKDeal_Ret HKDealPush() {
    PushHKDeal_Ret ret;
    static_cast<QueryHKHisDeal_HKDealArrItem&>(ret) = SampleHisDeal();
    ret.Protocol = 6201;
    ret.EnvType = 1;
    return ret;
}

// EnvType is left unset and is expected as "0" in the written body, next to the "1" of the HK
// push.
PushUSDeal_Ret USDealPush() {
    PushUSDeal_Ret ret;
    static_cast<QueryUSHisDeal_USDealArrItem&>(ret) = SampleDeal();
    ret.Protocol = 7201;
    return ret;
}

// Each row gives a name, a function that writes the reply, the exact text expected and the Reread
// of the same codec. Numbers travel as quoted strings and keys are sorted. The header's ErrCode
// decides whether RetData exists at all: 505, 400 and 1 leave only the header although the records
// are full. The two order pushes start from the same data, but the US one has no ErrCode key in
// its body.
const WriteCase kReplyCases[] = {
    {"subscribed", [] { return WriteReply<CProtoSubHKOrderDeal>(Subscribed(6100, 0)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6100","RetData":{"Cookie":"42","EnvType":"1","OrderID":"22,23",)"
     R"("SubDealSuc":"0,1","SubOrderSuc":"1,0"},"Version":"1"})",
     Reread<CProtoSubHKOrderDeal>},
    {"subscribed_to_everything",
     [] {
         // OrderID and both result lists stay empty. They must still appear as "" in RetData,
         // since empty members are written and not left out.
         SubHKOrderDeal_Ret ret;
         ret.Protocol = 7100;
         ret.Cookie = 42;
         return WriteReply<CProtoSubUSOrderDeal>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7100","RetData":{"Cookie":"42","EnvType":"0","OrderID":"",)"
     R"("SubDealSuc":"","SubOrderSuc":""},"Version":"1"})",
     Reread<CProtoSubUSOrderDeal>},
    {"subscription_refused_is_the_header_alone",
     [] { return WriteReply<CProtoSubHKOrderDeal>(Subscribed(6100, 505)); },
     R"({"ErrCode":"505","ErrDesc":"","Protocol":"6100","Version":"1"})", Reread<CProtoSubHKOrderDeal>},
    {"US_subscription_failed_is_the_header_alone",
     [] { return WriteReply<CProtoSubUSOrderDeal>(Subscribed(7100, 400)); },
     R"({"ErrCode":"400","ErrDesc":"","Protocol":"7100","Version":"1"})", Reread<CProtoSubUSOrderDeal>},
    {"HK_order_push_without_LocalID", [] { return WriteReply<CProtoPushHKOrder>(OrderPush(6200)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6200","RetData":{"DealtAvgPrice":"352200","DealtQty":"100",)"
     R"("EnvType":"1","ErrCode":"5","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"352400",)"
     R"("Qty":"500","Status":"2","StockCode":"00700","StockName":"腾讯控股","SubmitedTime":"1500000000",)"
     R"("UpdatedTime":"1500000060"},"Version":"1"})",
     Reread<CProtoPushHKOrder>},
    {"US_order_push_without_LocalID_and_ErrCode",
     [] { return WriteReply<CProtoPushUSOrder>(OrderPush(7200)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7200","RetData":{"DealtAvgPrice":"352200","DealtQty":"100",)"
     R"("EnvType":"1","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"352400","Qty":"500",)"
     R"("Status":"2","StockCode":"00700","StockName":"腾讯控股","SubmitedTime":"1500000000",)"
     R"("UpdatedTime":"1500000060"},"Version":"1"})",
     Reread<CProtoPushUSOrder>},
    {"HK_deal_push_with_counterparty", [] { return WriteReply<CProtoPushHKDeal>(HKDealPush()); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6201","RetData":{"ContraBrokerID":"6998",)"
     R"("ContraBrokerName":"中国投资","DealID":"801","EnvType":"1","OrderID":"22","OrderSide":"1",)"
     R"("Price":"352200","Qty":"100","StockCode":"00700","StockName":"腾讯控股","Time":"1500000030"},)"
     R"("Version":"1"})",
     Reread<CProtoPushHKDeal>},
    {"US_deal_push_without_counterparty", [] { return WriteReply<CProtoPushUSDeal>(USDealPush()); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7201","RetData":{"DealID":"801","EnvType":"0","OrderID":"22",)"
     R"("OrderSide":"1","Price":"352200","Qty":"100","StockCode":"00700","StockName":"腾讯控股",)"
     R"("Time":"1500000030"},"Version":"1"})",
     Reread<CProtoPushUSDeal>},
    {"push_with_an_ErrCode_is_the_header_alone",
     [] {
         PushHKDeal_Ret ret = HKDealPush();
         // A deal has no code of its own, so the plain name reaches the header's ErrCode here,
         // unlike in the order push.
         ret.ErrCode = 1;
         return WriteReply<CProtoPushHKDeal>(ret);
     },
     R"({"ErrCode":"1","ErrDesc":"","Protocol":"6201","Version":"1"})", Reread<CProtoPushHKDeal>},
};

INSTANTIATE_TEST_SUITE_P(OrderDealPushReplies, CodecWriteTest, ::testing::ValuesIn(kReplyCases),
                         WriteCaseName);

// In the order push ErrCode is the order's code; only the header's ProtoHead::ErrCode decides the body.
TEST(OrderDealPushCodecs, OrderErrCodeNeverStandsInForTheHeaders) {
    PushHKOrder_Ret failed = OrderPush(6200);
    // The two codes are set against each other: the header fails with 1 while the order's code is
    // 0. A codec that looked at the order's code would write the body.
    failed.ProtoHead::ErrCode = 1;
    failed.ErrCode = 0;
    EXPECT_EQ(WriteReply<CProtoPushHKOrder>(failed),
              R"({"ErrCode":"1","ErrDesc":"","Protocol":"6200","Version":"1"})");

    // The tail of a reply, without its opening brace. The two parses below put different headers
    // in front of it, so only the header's ErrCode differs between them.
    const std::string body =
        R"("RetData":{"DealtAvgPrice":"1","DealtQty":"2","EnvType":"1","ErrCode":"5","OrderID":"22",)"
        R"("OrderSide":"1","OrderType":"3","Price":"4","Qty":"5","Status":"2","StockCode":"A","StockName":"B",)"
        R"("SubmitedTime":"6","UpdatedTime":"7"},"Version":"1"})";
    PushHKOrder_Ret pushed;
    ASSERT_TRUE(ParseReply<CProtoPushHKOrder>(R"({"ErrCode":"0","Protocol":"6200",)" + body, pushed));
    EXPECT_EQ(pushed.ProtoHead::ErrCode, 0);
    EXPECT_EQ(pushed.ErrCode, 5);
    // A new record is needed, as values left over from the first parse would hide whether this
    // body was read.
    PushHKOrder_Ret refused;
    // Reading an error push succeeds; true says the header was understood, not that there is data.
    // The text holds OrderID "22", but the member keeps its 0.
    ASSERT_TRUE(ParseReply<CProtoPushHKOrder>(R"({"ErrCode":"3","Protocol":"6200",)" + body, refused));
    EXPECT_EQ(refused.ProtoHead::ErrCode, 3);
    EXPECT_EQ(refused.ErrCode, 0) << "the body of an error push is not read";
    EXPECT_EQ(refused.OrderID, 0);
}

TEST(OrderDealPushCodecs, PushReadingNeedsTheKeysOfItsOwnTable) {
    // The only ErrCode in this text is the header's; RetData has neither ErrCode nor LocalID.
    const std::string withoutErrCode =
        R"({"ErrCode":"0","Protocol":"6200","Version":"1","RetData":{"DealtAvgPrice":"1","DealtQty":"2",)"
        R"("EnvType":"1","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"4","Qty":"5","Status":"2",)"
        R"("StockCode":"A","StockName":"B","SubmitedTime":"6","UpdatedTime":"7"}})";
    PushHKOrder_Ret hk;
    EXPECT_FALSE(ParseReply<CProtoPushHKOrder>(withoutErrCode, hk));
    // A failed parse doesn't roll back: members that come before the missing key in the table are
    // already filled, so the record must not be used after false.
    EXPECT_EQ(hk.UpdatedTime, 7) << "read before ErrCode";
    EXPECT_EQ(hk.StockCode, L"") << "after ErrCode: not read";
    PushUSOrder_Ret us;
    // The same text is complete for the US table, which has no ErrCode in it.
    EXPECT_TRUE(ParseReply<CProtoPushUSOrder>(withoutErrCode, us));
    EXPECT_EQ(us.StockName, L"B");
    EXPECT_EQ(us.LocalID, 0);
}

}  // namespace
