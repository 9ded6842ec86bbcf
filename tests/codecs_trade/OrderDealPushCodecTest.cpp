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

static std::string DumpRecord(const SubHKOrderDeal_Req& r) {
    return DumpHead(r)("Cookie", r.Cookie)("EnvType", r.EnvType)("OrderID", r.OrderID)(
               "SubOrder", r.SubOrder)("SubDeal", r.SubDeal)("FirstPush", r.FirstPush)
        .Text();
}

// The request side of a push codec.
static std::string DumpRecord(const ProtoHead& r) {
    return DumpHead(r).Text();
}

namespace {

struct RequestCase {
    const char* name;
    RequestRead (*read)(const std::string&);
    const char* text;
    bool ok;
    const char* dump;
};

const RequestCase kRequestCases[] = {
    {"subscription, every key", ReadRequest<CProtoSubHKOrderDeal>,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":"22,23",)"
     R"("SubOrder":"1","SubDeal":"0","FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=22,23;SubOrder=1;SubDeal=0;FirstPush=1;"},
    {"subscription without OrderID", ReadRequest<CProtoSubUSOrderDeal>,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","EnvType":"0","SubOrder":"1","SubDeal":"1",)"
     R"("FirstPush":"0"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=1;SubDeal=1;FirstPush=0;"},
    {"subscription with a JSON number OrderID goes on", ReadRequest<CProtoSubHKOrderDeal>,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":22,"SubOrder":"1",)"
     R"("SubDeal":"1","FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=;SubOrder=1;SubDeal=1;FirstPush=1;"},
    {"subscription without SubOrder stops there", ReadRequest<CProtoSubHKOrderDeal>,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"Cookie":"42","EnvType":"1","OrderID":"22","SubDeal":"1",)"
     R"("FirstPush":"1"}})",
     true, "Version=1;Protocol=6100;Cookie=42;EnvType=1;OrderID=22;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"subscription without SubDeal leaves FirstPush unread", ReadRequest<CProtoSubUSOrderDeal>,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","EnvType":"0","SubOrder":"1","FirstPush":"1"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=1;SubDeal=0;FirstPush=0;"},
    {"subscription without EnvType", ReadRequest<CProtoSubUSOrderDeal>,
     R"({"Version":"1","Protocol":"7100","ReqParam":{"Cookie":"42","OrderID":"22","SubOrder":"1","SubDeal":"1",)"
     R"("FirstPush":"1"}})",
     true, "Version=1;Protocol=7100;Cookie=42;EnvType=0;OrderID=;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"subscription without Cookie reads nothing", ReadRequest<CProtoSubHKOrderDeal>,
     R"({"Version":"1","Protocol":"6100","ReqParam":{"EnvType":"1","OrderID":"22","SubOrder":"1"}})", true,
     "Version=1;Protocol=6100;Cookie=0;EnvType=0;OrderID=;SubOrder=0;SubDeal=0;FirstPush=0;"},
    {"push request side takes any ReqParam", ReadRequest<CProtoPushHKOrder>,
     R"({"Version":"1","Protocol":"6200","ReqParam":{"LocalID":5}})", true, "Version=1;Protocol=6200;"},
    {"push request side takes a text ReqParam", ReadRequest<CProtoPushUSDeal>,
     R"({"Version":"1","Protocol":"7201","ReqParam":"x"})", true, "Version=1;Protocol=7201;"},
    {"push request side needs its header", ReadRequest<CProtoPushHKDeal>,
     R"({"Protocol":"6201","ReqParam":{}})", false, "Version=0;Protocol=0;"},
};

TEST(OrderDealPushCodecs, ReadRequests) {
    for (const RequestCase& c : kRequestCases) {
        const RequestRead read = c.read(c.text);
        EXPECT_EQ(read.ok, c.ok) << c.name;
        EXPECT_EQ(read.dump, c.dump) << c.name;
    }
}

TEST(OrderDealPushCodecs, PushRequestSideWritesAnEmptyReqParamOnce) {
    ProtoHead head;
    head.Protocol = 7200;
    CProtoPushUSOrder codec(&head, nullptr);
    Json::Value root;
    ASSERT_TRUE(codec.MakeReqJson(root));
    EXPECT_EQ(CompactText(root), R"({"Protocol":"7200","ReqParam":null,"Version":"1"})");
    EXPECT_FALSE(codec.MakeReqJson(root));
}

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

PushHKOrder_Ret OrderPush(std::int32_t protocol) {
    PushHKOrder_Ret ret;
    static_cast<QueryHKOrder_HKOrderArrItem&>(ret) = SampleOrder();
    ret.Protocol = protocol;
    ret.EnvType = 1;
    ret.ErrCode = 5;
    return ret;
}

PushHKDeal_Ret HKDealPush() {
    PushHKDeal_Ret ret;
    static_cast<QueryHKHisDeal_HKDealArrItem&>(ret) = SampleHisDeal();
    ret.Protocol = 6201;
    ret.EnvType = 1;
    return ret;
}

PushUSDeal_Ret USDealPush() {
    PushUSDeal_Ret ret;
    static_cast<QueryUSHisDeal_USDealArrItem&>(ret) = SampleDeal();
    ret.Protocol = 7201;
    return ret;
}

struct ReplyCase {
    const char* name;
    std::string (*write)();
    std::string (*reread)(const std::string&);
    const char* text;
};

const ReplyCase kReplyCases[] = {
    {"subscribed", [] { return WriteReply<CProtoSubHKOrderDeal>(Subscribed(6100, 0)); },
     Reread<CProtoSubHKOrderDeal>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6100","RetData":{"Cookie":"42","EnvType":"1","OrderID":"22,23",)"
     R"("SubDealSuc":"0,1","SubOrderSuc":"1,0"},"Version":"1"})"},
    {"subscribed to everything",
     [] {
         SubHKOrderDeal_Ret ret;
         ret.Protocol = 7100;
         ret.Cookie = 42;
         return WriteReply<CProtoSubUSOrderDeal>(ret);
     },
     Reread<CProtoSubUSOrderDeal>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7100","RetData":{"Cookie":"42","EnvType":"0","OrderID":"",)"
     R"("SubDealSuc":"","SubOrderSuc":""},"Version":"1"})"},
    {"subscription refused is the header alone",
     [] { return WriteReply<CProtoSubHKOrderDeal>(Subscribed(6100, 505)); }, Reread<CProtoSubHKOrderDeal>,
     R"({"ErrCode":"505","ErrDesc":"","Protocol":"6100","Version":"1"})"},
    {"US subscription failed is the header alone",
     [] { return WriteReply<CProtoSubUSOrderDeal>(Subscribed(7100, 400)); }, Reread<CProtoSubUSOrderDeal>,
     R"({"ErrCode":"400","ErrDesc":"","Protocol":"7100","Version":"1"})"},
    {"HK order push without LocalID", [] { return WriteReply<CProtoPushHKOrder>(OrderPush(6200)); },
     Reread<CProtoPushHKOrder>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6200","RetData":{"DealtAvgPrice":"352200","DealtQty":"100",)"
     R"("EnvType":"1","ErrCode":"5","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"352400",)"
     R"("Qty":"500","Status":"2","StockCode":"00700","StockName":"腾讯控股","SubmitedTime":"1500000000",)"
     R"("UpdatedTime":"1500000060"},"Version":"1"})"},
    {"US order push without LocalID and ErrCode",
     [] { return WriteReply<CProtoPushUSOrder>(OrderPush(7200)); }, Reread<CProtoPushUSOrder>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7200","RetData":{"DealtAvgPrice":"352200","DealtQty":"100",)"
     R"("EnvType":"1","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"352400","Qty":"500",)"
     R"("Status":"2","StockCode":"00700","StockName":"腾讯控股","SubmitedTime":"1500000000",)"
     R"("UpdatedTime":"1500000060"},"Version":"1"})"},
    {"HK deal push with counterparty", [] { return WriteReply<CProtoPushHKDeal>(HKDealPush()); },
     Reread<CProtoPushHKDeal>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6201","RetData":{"ContraBrokerID":"6998",)"
     R"("ContraBrokerName":"中国投资","DealID":"801","EnvType":"1","OrderID":"22","OrderSide":"1",)"
     R"("Price":"352200","Qty":"100","StockCode":"00700","StockName":"腾讯控股","Time":"1500000030"},)"
     R"("Version":"1"})"},
    {"US deal push without counterparty", [] { return WriteReply<CProtoPushUSDeal>(USDealPush()); },
     Reread<CProtoPushUSDeal>,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7201","RetData":{"DealID":"801","EnvType":"0","OrderID":"22",)"
     R"("OrderSide":"1","Price":"352200","Qty":"100","StockCode":"00700","StockName":"腾讯控股",)"
     R"("Time":"1500000030"},"Version":"1"})"},
    {"push with an ErrCode is the header alone",
     [] {
         PushHKDeal_Ret ret = HKDealPush();
         ret.ErrCode = 1;
         return WriteReply<CProtoPushHKDeal>(ret);
     },
     Reread<CProtoPushHKDeal>, R"({"ErrCode":"1","ErrDesc":"","Protocol":"6201","Version":"1"})"},
};

TEST(OrderDealPushCodecs, WriteRepliesAndPushesByteForByte) {
    for (const ReplyCase& c : kReplyCases) EXPECT_EQ(c.write(), Terminated(c.text)) << c.name;
}

TEST(OrderDealPushCodecs, RepliesAndPushesReadBackToTheSameBytes) {
    for (const ReplyCase& c : kReplyCases)
        EXPECT_EQ(c.reread(Terminated(c.text)), Terminated(c.text)) << c.name;
}

// In the order push ErrCode is the order's code; only the header's ProtoHead::ErrCode decides the body.
TEST(OrderDealPushCodecs, OrderErrCodeNeverStandsInForTheHeaders) {
    PushHKOrder_Ret failed = OrderPush(6200);
    failed.ProtoHead::ErrCode = 1;
    failed.ErrCode = 0;
    EXPECT_EQ(WriteReply<CProtoPushHKOrder>(failed),
              Terminated(R"({"ErrCode":"1","ErrDesc":"","Protocol":"6200","Version":"1"})"));

    const std::string body =
        R"("RetData":{"DealtAvgPrice":"1","DealtQty":"2","EnvType":"1","ErrCode":"5","OrderID":"22",)"
        R"("OrderSide":"1","OrderType":"3","Price":"4","Qty":"5","Status":"2","StockCode":"A","StockName":"B",)"
        R"("SubmitedTime":"6","UpdatedTime":"7"},"Version":"1"})";
    PushHKOrder_Ret pushed;
    ASSERT_TRUE(ReadReply<CProtoPushHKOrder>(R"({"ErrCode":"0","Protocol":"6200",)" + body, pushed));
    EXPECT_EQ(pushed.ProtoHead::ErrCode, 0);
    EXPECT_EQ(pushed.ErrCode, 5);
    PushHKOrder_Ret refused;
    ASSERT_TRUE(ReadReply<CProtoPushHKOrder>(R"({"ErrCode":"3","Protocol":"6200",)" + body, refused));
    EXPECT_EQ(refused.ProtoHead::ErrCode, 3);
    EXPECT_EQ(refused.ErrCode, 0) << "the body of an error push is not read";
    EXPECT_EQ(refused.OrderID, 0);
}

TEST(OrderDealPushCodecs, PushReadingNeedsTheKeysOfItsOwnTable) {
    const std::string withoutErrCode =
        R"({"ErrCode":"0","Protocol":"6200","Version":"1","RetData":{"DealtAvgPrice":"1","DealtQty":"2",)"
        R"("EnvType":"1","OrderID":"22","OrderSide":"1","OrderType":"3","Price":"4","Qty":"5","Status":"2",)"
        R"("StockCode":"A","StockName":"B","SubmitedTime":"6","UpdatedTime":"7"}})";
    PushHKOrder_Ret hk;
    EXPECT_FALSE(ReadReply<CProtoPushHKOrder>(withoutErrCode, hk));
    EXPECT_EQ(hk.UpdatedTime, 7) << "read before ErrCode";
    EXPECT_EQ(hk.StockCode, L"") << "after ErrCode: not read";
    PushUSOrder_Ret us;
    EXPECT_TRUE(ReadReply<CProtoPushUSOrder>(withoutErrCode, us));
    EXPECT_EQ(us.StockName, L"B");
    EXPECT_EQ(us.LocalID, 0);
}

}  // namespace
