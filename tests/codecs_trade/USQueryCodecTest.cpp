// US query codecs (7007-7012): the requests of their HK twins, replies with their own array keys and, for
// the history lists, their own items.
#include <gtest/gtest.h>

#include <string>

#include "TradeQuerySamples.h"
#include "selvane/codecs/trade/ProtoQueryUSAccInfo.h"
#include "selvane/codecs/trade/ProtoQueryUSDeal.h"
#include "selvane/codecs/trade/ProtoQueryUSHisDeal.h"
#include "selvane/codecs/trade/ProtoQueryUSHisOrder.h"
#include "selvane/codecs/trade/ProtoQueryUSOrder.h"
#include "selvane/codecs/trade/ProtoQueryUSPosition.h"

namespace {

// Checks the US query codecs in both directions with tables of cases, then tests the item tables
// and array helpers directly. Requests are read from text and compared as dumps; replies are built
// from the shared samples, written and compared with exact JSON. The request rows show that a
// missing EnvType has two outcomes: the account and position queries stop before Cookie and leave
// it at 0, while orders, deals and history orders go on and read 42. The parse returns true either
// way. Optional filters that are absent stay empty.
const ReadCase kRequestCases[] = {
    {"account", DumpRequest<CProtoQueryUSAccInfo>, nullptr,
     R"({"Version":"1","Protocol":"7007","ReqParam":{"EnvType":"0","Cookie":"42"}})", true,
     "Version=1;Protocol=7007;EnvType=0;Cookie=42;"},
    {"account_without_EnvType_leaves_the_Cookie_at_0", DumpRequest<CProtoQueryUSAccInfo>, nullptr,
     R"({"Version":"1","Protocol":"7007","ReqParam":{"Cookie":"42"}})", true,
     "Version=1;Protocol=7007;EnvType=0;Cookie=0;"},
    {"orders", DumpRequest<CProtoQueryUSOrder>, nullptr,
     R"({"Version":"1","Protocol":"7008","ReqParam":{"Cookie":"42","OrderID":"7","StatusFilterStr":"1",)"
     R"("StockCode":"AAPL","start_time":"09:30:00","end_time":"16:00:00"}})",
     true,
     "Version=1;Protocol=7008;EnvType=0;Cookie=42;OrderID=7;StatusFilterStr=1;StockCode=AAPL;start_time=09:"
     "30:00;"
     "end_time=16:00:00;"},
    {"positions_without_EnvType_leave_the_Cookie_at_0", DumpRequest<CProtoQueryUSPosition>, nullptr,
     R"({"Version":"1","Protocol":"7009","ReqParam":{"Cookie":"42","StockType":"3"}})", true,
     "Version=1;Protocol=7009;EnvType=0;Cookie=0;StockType=;StockCode=;PLRatioMin=;PLRatioMax=;"},
    {"positions", DumpRequest<CProtoQueryUSPosition>, nullptr,
     R"({"Version":"1","Protocol":"7009","ReqParam":{"EnvType":"0","Cookie":"42","PLRatioMax":"100"}})", true,
     "Version=1;Protocol=7009;EnvType=0;Cookie=42;StockType=;StockCode=;PLRatioMin=;PLRatioMax=100;"},
    {"deals_without_EnvType", DumpRequest<CProtoQueryUSDeal>, nullptr,
     R"({"Version":"1","Protocol":"7010","ReqParam":{"Cookie":"42"}})", true,
     "Version=1;Protocol=7010;EnvType=0;Cookie=42;"},
    {"history_orders", DumpRequest<CProtoQueryUSHisOrder>, nullptr,
     R"({"Version":"1","Protocol":"7011","ReqParam":{"Cookie":"42","start_date":"2017-07-01",)"
     R"("end_date":"2017-07-14"}})",
     true,
     "Version=1;Protocol=7011;EnvType=0;Cookie=42;StatusFilterStr=;StockCode=;start_date=2017-07-01;"
     "end_date=2017-07-14;"},
    {"history_deals", DumpRequest<CProtoQueryUSHisDeal>, nullptr,
     R"({"Version":"1","Protocol":"7012","ReqParam":{"EnvType":"0","Cookie":"42","StockCode":"AAPL"}})", true,
     "Version=1;Protocol=7012;EnvType=0;Cookie=42;StockCode=AAPL;start_date=;end_date=;"},
};

INSTANTIATE_TEST_SUITE_P(USQueryRequests, CodecReadTest, ::testing::ValuesIn(kRequestCases), ReadCaseName);

// EnvType and the other amounts are left at 0, so the expected body shows that unset members are
// written too.
QueryUSAccInfo_Ret Account(std::int64_t errCode) {
    QueryUSAccInfo_Ret ret;
    ret.Protocol = 7007;
    ret.ErrCode = errCode;
    ret.Cookie = 42;
    // The value is too big for 32 bits, so a codec that narrows it would fail the comparison. On
    // an error Power is 0, yet the key is still expected in the body.
    ret.Power = errCode == 0 ? 123456789012LL : 0;
    return ret;
}

// The account reply keeps its full RetData with ErrCode 502, whereas the list replies shrink to
// the header on 502 and 400. Code that reads these replies can't use the presence of RetData as a
// sign of success for both kinds. The rows with sample text wrap the first literal in std::string,
// because two character pointers can't be joined with +.
const WriteCase kReplyCases[] = {
    {"account", [] { return WriteReply<CProtoQueryUSAccInfo>(Account(0)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7007","RetData":{"Cookie":"42","DJZJ":"0","EnvType":"0",)"
     R"("GPBZJ":"0","KQXJ":"0","Power":"123456789012","XJJY":"0","YYJDE":"0","ZCJZ":"0","ZGJDE":"0",)"
     R"("ZQSZ":"0","ZSJE":"0"},"Version":"1"})",
     Reread<CProtoQueryUSAccInfo>},
    {"account_time_out_keeps_its_body", [] { return WriteReply<CProtoQueryUSAccInfo>(Account(502)); },
     R"({"ErrCode":"502","ErrDesc":"","Protocol":"7007","RetData":{"Cookie":"42","DJZJ":"0","EnvType":"0",)"
     R"("GPBZJ":"0","KQXJ":"0","Power":"0","XJJY":"0","YYJDE":"0","ZCJZ":"0","ZGJDE":"0","ZQSZ":"0",)"
     R"("ZSJE":"0"},"Version":"1"})",
     Reread<CProtoQueryUSAccInfo>},
    {"orders",
     [] {
         auto ret = ListReply<QueryUSOrder_Ret>(7008);
         // The HK sample is accepted as a US item, so the expected array element is the shared
         // text with LocalID and ErrCode in it.
         ret.USOrderArr = {SampleOrder()};
         return WriteReply<CProtoQueryUSOrder>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"7008","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("USOrderArr":[)") +
         kSampleOrderText + R"(]},"Version":"1"})",
     Reread<CProtoQueryUSOrder>},
    {"orders_time_out_is_the_header_alone",
     [] {
         // The same 502 that leaves the account body in place removes it here, and no empty
         // USOrderArr is written either.
         auto ret = ListReply<QueryUSOrder_Ret>(7008, 502);
         ret.ErrDesc = "协议超时";
         return WriteReply<CProtoQueryUSOrder>(ret);
     },
     R"({"ErrCode":"502","ErrDesc":"协议超时","Protocol":"7008","Version":"1"})", Reread<CProtoQueryUSOrder>},
    {"positions",
     [] {
         auto ret = ListReply<QueryUSPosition_Ret>(7009);
         ret.USPositionArr = {SamplePosition()};
         return WriteReply<CProtoQueryUSPosition>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"7009","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("USPositionArr":[)") +
         kSamplePositionText + R"(]},"Version":"1"})",
     Reread<CProtoQueryUSPosition>},
    {"deals",
     [] {
         auto ret = ListReply<QueryUSDeal_Ret>(7010);
         ret.USDealArr = {SampleDeal()};
         return WriteReply<CProtoQueryUSDeal>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"7010","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("USDealArr":[)") +
         kSampleDealText + R"(]},"Version":"1"})",
     Reread<CProtoQueryUSDeal>},
    {"history_orders_without_ErrCode",
     [] {
         auto ret = ListReply<QueryUSHisOrder_Ret>(7011);
         // These items give 11 keys. The ErrCode in the expected text belongs to the header;
         // inside the array there is none.
         ret.USOrderArr = {SampleUSHisOrder()};
         return WriteReply<CProtoQueryUSHisOrder>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"7011","RetData":{"Cookie":"42","EnvType":"1","USOrderArr":[)"
     R"({"DealtQty":"10","OrderID":"31","OrderSide":"2","OrderType":"1","Price":"175250","Qty":"10",)"
     R"("Status":"3","StockCode":"AAPL","StockName":"苹果","SubmitedTime":"1600000000",)"
     R"("UpdatedTime":"1600000100"}]},"Version":"1"})",
     Reread<CProtoQueryUSHisOrder>},
    {"history_deals_carry_the_eight_deal_keys",
     [] {
         auto ret = ListReply<QueryUSHisDeal_Ret>(7012);
         // The plain deal sample is enough, as US history deals have no counterparty keys; the
         // expected element is the same text as for today's deals.
         ret.USDealArr = {SampleDeal()};
         return WriteReply<CProtoQueryUSHisDeal>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"7012","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("USDealArr":[)") +
         kSampleDealText + R"(]},"Version":"1"})",
     Reread<CProtoQueryUSHisDeal>},
    {"history_deals_refused",
     [] {
         auto ret = ListReply<QueryUSHisDeal_Ret>(7012, 400);
         ret.ErrDesc = "发送失败";
         // The array is filled on purpose: the expected text proves that a refused reply drops
         // items that are there, not just an empty list.
         ret.USDealArr = {SampleDeal()};
         return WriteReply<CProtoQueryUSHisDeal>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"发送失败","Protocol":"7012","Version":"1"})",
     Reread<CProtoQueryUSHisDeal>},
};

INSTANTIATE_TEST_SUITE_P(USQueryReplies, CodecWriteTest, ::testing::ValuesIn(kReplyCases), WriteCaseName);

// "USOrderArr" serves today's and the history orders: the item keys tell them apart.
TEST(USQueryCodecs, SharedArrayKeysReadOnlyTheirOwnItems) {
    // The header says 7008, and the history codec below still reads it. The protocol number
    // doesn't stop a reply from reaching the wrong codec's item table.
    const std::string orders = std::string(R"({"ErrCode":"0","Protocol":"7008","Version":"1","RetData":)") +
                               R"({"Cookie":"42","EnvType":"0","USOrderArr":[)" + kSampleOrderText + "]}}";
    QueryUSHisOrder_Ret asHistory;
    // LocalID, DealtAvgPrice and ErrCode are extra for the history table and are ignored, so the
    // reading succeeds.
    EXPECT_TRUE(ParseReply<CProtoQueryUSHisOrder>(orders, asHistory))
        << "a today's order has every history key";

    // Writing the history record back yields only its 11 item keys, which gives a real history
    // text for the opposite test.
    const std::string history = WriteReply<CProtoQueryUSHisOrder>(asHistory);
    QueryUSOrder_Ret asToday;
    EXPECT_FALSE(ParseReply<CProtoQueryUSOrder>(history, asToday)) << "a history order has no LocalID";
    // The item that failed is not left in the array, so no half-read order remains.
    EXPECT_TRUE(asToday.USOrderArr.empty());
}

TEST(USQueryCodecs, ItemDescriptorsFollowTheItemTables) {
    // Each list is filled by the codec's own table for one item, and KeysOf joins its keys in
    // table order. That order differs from the sorted order of the written JSON.
    ProtoFieldList todayDeal;
    QueryUSDeal_USDealArrItem deal;
    CProtoQueryUSDeal::GetUSDealArrItemFields(todayDeal, deal);
    ProtoFieldList historyDeal;
    QueryUSHisDeal_USDealArrItem hisDeal;
    CProtoQueryUSHisDeal::GetUSDealArrItemFields(historyDeal, hisDeal);
    EXPECT_EQ(KeysOf(todayDeal), "OrderID,DealID,OrderSide,StockCode,StockName,Price,Qty,Time");
    // Comparing the two lists ties the history deals to today's: a key added to one table alone
    // fails here.
    EXPECT_EQ(KeysOf(historyDeal), KeysOf(todayDeal));

    ProtoFieldList hisOrder;
    QueryUSHisOrder_USOrderArrItem order;
    CProtoQueryUSHisOrder::GetUSOrderArrItemFields(hisOrder, order);
    // The full string pins the order as well as the set of keys. Order matters in reading, because
    // a missing required key ends it.
    EXPECT_EQ(KeysOf(hisOrder),
              "OrderID,OrderType,OrderSide,Status,StockCode,StockName,Price,Qty,DealtQty,"
              "SubmitedTime,UpdatedTime");

    ProtoFieldList todayOrder;
    QueryUSOrder_USOrderArrItem item;
    CProtoQueryUSOrder::GetUSOrderArrItemFields(todayOrder, item);
    // The 11 history keys plus LocalID, DealtAvgPrice and ErrCode make 14, the same number as in
    // kSampleOrderText.
    EXPECT_EQ(todayOrder.size(), 14u);
    ProtoFieldList position;
    QueryUSPosition_USPositionArrItem held;
    CProtoQueryUSPosition::GetUSPositionArrItemFields(position, held);
    // This matches the 17 keys of kSamplePositionText; a new position member has to be added to
    // the sample and its text as well.
    EXPECT_EQ(position.size(), 17u);
}

// The array helpers are static and work on the value of RetData itself, without a codec object,
// header or surrounding reply.
TEST(USQueryCodecs, ArrayMembersWorkOnTheRetDataValue) {
    QueryUSOrder_Ret ret;
    ret.USOrderArr = {SampleOrder()};
    // Starts as a null value, which becomes an object when the first key is set.
    Json::Value retData;
    ASSERT_TRUE(CProtoQueryUSOrder::MakeUSOrderArr(retData, ret));
    // The helper adds only its own array key; EnvType and Cookie are not its job.
    EXPECT_EQ(WireText(retData), std::string(R"({"USOrderArr":[)") + kSampleOrderText + "]}");
    QueryUSOrder_Ret read;
    EXPECT_TRUE(CProtoQueryUSOrder::ParseUSOrderArr(retData, read));
    // Must stop the test on a wrong size, as the next line would index past the end of an empty
    // array.
    ASSERT_EQ(read.USOrderArr.size(), 1u);
    // DealtAvgPrice is one of the members that today's orders have and history orders lack, so it
    // also shows that the right item table was used.
    EXPECT_EQ(read.USOrderArr[0].DealtAvgPrice, 352200);
}

}  // namespace
