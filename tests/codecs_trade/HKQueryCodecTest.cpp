// HK query codecs (6007-6012): requests read up to the first failing required key, the account reply
// always with its body, the list replies with their body only on success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TradeQuerySamples.h"
#include "selvane/codecs/trade/ProtoQueryHKAccInfo.h"
#include "selvane/codecs/trade/ProtoQueryHKDeal.h"
#include "selvane/codecs/trade/ProtoQueryHKHisDeal.h"
#include "selvane/codecs/trade/ProtoQueryHKHisOrder.h"
#include "selvane/codecs/trade/ProtoQueryHKOrder.h"
#include "selvane/codecs/trade/ProtoQueryHKPosition.h"

namespace {

// Drives the HK query codecs with literal JSON texts and compares the results as text, so a change
// in keys, key order or defaults shows as a string difference. Request rows are parsed into a
// record and dumped as key=value pairs; reply rows start from a record, are written to JSON and
// then reread. The plain tests further down cover what a row cannot show: list items, partial
// results and item descriptors. In the request rows a filter that is missing or of the wrong JSON
// type stays empty and reading goes on, and a body cut short still counts as a successful read.
const ReadCase kRequestCases[] = {
    {"account", DumpRequest<CProtoQueryHKAccInfo>, nullptr,
     R"({"Version":"1","Protocol":"6007","ReqParam":{"EnvType":"1","Cookie":"42"}})", true,
     "Version=1;Protocol=6007;EnvType=1;Cookie=42;"},
    {"account_without_EnvType_leaves_the_Cookie_at_0", DumpRequest<CProtoQueryHKAccInfo>, nullptr,
     R"({"Version":"1","Protocol":"6007","ReqParam":{"Cookie":"42"}})", true,
     "Version=1;Protocol=6007;EnvType=0;Cookie=0;"},
    {"orders_every_filter", DumpRequest<CProtoQueryHKOrder>, nullptr,
     R"({"Version":"1","Protocol":"6008","ReqParam":{"EnvType":"1","Cookie":"42","OrderID":"22",)"
     R"("StatusFilterStr":"1,2","StockCode":"00700,00005","start_time":"09:30:00","end_time":"16:00:00"}})",
     true,
     "Version=1;Protocol=6008;EnvType=1;Cookie=42;OrderID=22;StatusFilterStr=1,2;StockCode=00700,00005;"
     "start_time=09:30:00;end_time=16:00:00;"},
    {"orders_with_only_the_Cookie", DumpRequest<CProtoQueryHKOrder>, nullptr,
     R"({"Version":"1","Protocol":"6008","ReqParam":{"Cookie":"42"}})", true,
     "Version=1;Protocol=6008;EnvType=0;Cookie=42;OrderID=0;StatusFilterStr=;StockCode=;start_time=;end_time="
     ";"},
    {"orders_with_upper_case_time_keys_read_no_times", DumpRequest<CProtoQueryHKOrder>, nullptr,
     R"({"Version":"1","Protocol":"6008","ReqParam":{"Cookie":"42","Start_time":"09:30:00","END_TIME":"x"}})",
     true,
     "Version=1;Protocol=6008;EnvType=0;Cookie=42;OrderID=0;StatusFilterStr=;StockCode=;start_time=;end_time="
     ";"},
    {"positions_every_filter", DumpRequest<CProtoQueryHKPosition>, nullptr,
     R"({"Version":"1","Protocol":"6009","ReqParam":{"EnvType":"0","Cookie":"42","StockType":"3,0",)"
     R"("StockCode":"00700","PLRatioMin":"-10000","PLRatioMax":"50000"}})",
     true,
     "Version=1;Protocol=6009;EnvType=0;Cookie=42;StockType=3,0;StockCode=00700;PLRatioMin=-10000;"
     "PLRatioMax=50000;"},
    {"positions_without_EnvType_leave_the_Cookie_at_0", DumpRequest<CProtoQueryHKPosition>, nullptr,
     R"({"Version":"1","Protocol":"6009","ReqParam":{"Cookie":"42","StockCode":"00700"}})", true,
     "Version=1;Protocol=6009;EnvType=0;Cookie=0;StockType=;StockCode=;PLRatioMin=;PLRatioMax=;"},
    {"deals_without_EnvType", DumpRequest<CProtoQueryHKDeal>, nullptr,
     R"({"Version":"1","Protocol":"6010","ReqParam":{"Cookie":"42"}})", true,
     "Version=1;Protocol=6010;EnvType=0;Cookie=42;"},
    {"deals_with_a_JSON_number_EnvType", DumpRequest<CProtoQueryHKDeal>, nullptr,
     R"({"Version":"1","Protocol":"6010","ReqParam":{"EnvType":1,"Cookie":"42"}})", true,
     "Version=1;Protocol=6010;EnvType=0;Cookie=42;"},
    {"history_orders", DumpRequest<CProtoQueryHKHisOrder>, nullptr,
     R"({"Version":"1","Protocol":"6011","ReqParam":{"EnvType":"1","Cookie":"42","StatusFilterStr":"3",)"
     R"("StockCode":"00700","start_date":"2017-07-01","end_date":"2017-07-14"}})",
     true,
     "Version=1;Protocol=6011;EnvType=1;Cookie=42;StatusFilterStr=3;StockCode=00700;start_date=2017-07-01;"
     "end_date=2017-07-14;"},
    {"history_orders_with_a_text_in_place_of_the_filter_object", DumpRequest<CProtoQueryHKHisOrder>, nullptr,
     R"({"Version":"1","Protocol":"6011","ReqParam":{"Cookie":"42","StatusFilterStr":["3"],"end_date":"x"}})",
     true, "Version=1;Protocol=6011;EnvType=0;Cookie=42;StatusFilterStr=;StockCode=;start_date=;end_date=x;"},
    {"history_deals", DumpRequest<CProtoQueryHKHisDeal>, nullptr,
     R"({"Version":"1","Protocol":"6012","ReqParam":{"EnvType":"1","Cookie":"42","StockCode":"00700",)"
     R"("start_date":"2017-07-01","end_date":"2017-07-14"}})",
     true,
     "Version=1;Protocol=6012;EnvType=1;Cookie=42;StockCode=00700;start_date=2017-07-01;end_date=2017-07-"
     "14;"},
    {"history_deals_without_EnvType", DumpRequest<CProtoQueryHKHisDeal>, nullptr,
     R"({"Version":"1","Protocol":"6012","ReqParam":{"Cookie":"42","end_date":"2017-07-14"}})", true,
     "Version=1;Protocol=6012;EnvType=0;Cookie=42;StockCode=;start_date=;end_date=2017-07-14;"},
    {"history_deals_without_Cookie_read_no_filter", DumpRequest<CProtoQueryHKHisDeal>, nullptr,
     R"({"Version":"1","Protocol":"6012","ReqParam":{"EnvType":"1","StockCode":"00700","start_date":"x"}})",
     true, "Version=1;Protocol=6012;EnvType=1;Cookie=0;StockCode=;start_date=;end_date=;"},
};

// Each row of the table becomes a test of its own, named through ReadCaseName. gtest wants such
// names unique within an instantiation and made of letters, digits and underscores, so a new row
// needs a name in the same style.
INSTANTIATE_TEST_SUITE_P(HKQueryRequests, CodecReadTest, ::testing::ValuesIn(kRequestCases), ReadCaseName);

// Builds the account reply shared by the success and the time-out row. The values from Power to
// GPBZJ all differ and the last is negative, so two swapped members or a lost sign would show in
// the written text.
QueryHKAccInfo_Ret Account(std::int64_t errCode) {
    QueryHKAccInfo_Ret ret;
    ret.Protocol = 6007;
    ret.ErrCode = errCode;
    ret.EnvType = 1;
    ret.Cookie = 42;
    // An error reply gets its header fields, EnvType and Cookie and nothing more. With 502 the
    // amounts stay at their defaults, and the expected text spells each of them out as "0".
    if (errCode != 0) return ret;
    ret.Power = 1;
    ret.ZCJZ = 2;
    ret.ZQSZ = 3;
    ret.XJJY = 4;
    ret.KQXJ = 5;
    ret.DJZJ = 6;
    ret.ZSJE = 7;
    ret.ZGJDE = 8;
    ret.YYJDE = 9;
    ret.GPBZJ = -10;
    return ret;
}

// Each row has a name, a function that writes the reply, the exact wire text and a function that
// reads that text back. Object keys are expected in alphabetical order, not in the reading order
// of the item tables, and numbers as strings. The extra false in the row without deals says that
// reading must fail there: an empty vector is written as null, and the reader does not take null
// for an array.
const WriteCase kReplyCases[] = {
    {"account", [] { return WriteReply<CProtoQueryHKAccInfo>(Account(0)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6007","RetData":{"Cookie":"42","DJZJ":"6","EnvType":"1",)"
     R"("GPBZJ":"-10","KQXJ":"5","Power":"1","XJJY":"4","YYJDE":"9","ZCJZ":"2","ZGJDE":"8","ZQSZ":"3",)"
     R"("ZSJE":"7"},"Version":"1"})",
     Reread<CProtoQueryHKAccInfo>},
    {"account_time_out_keeps_its_body", [] { return WriteReply<CProtoQueryHKAccInfo>(Account(502)); },
     R"({"ErrCode":"502","ErrDesc":"","Protocol":"6007","RetData":{"Cookie":"42","DJZJ":"0","EnvType":"1",)"
     R"("GPBZJ":"0","KQXJ":"0","Power":"0","XJJY":"0","YYJDE":"0","ZCJZ":"0","ZGJDE":"0","ZQSZ":"0",)"
     R"("ZSJE":"0"},"Version":"1"})",
     Reread<CProtoQueryHKAccInfo>},
    {"orders",
     [] {
         // ListReply supplies what the list rows have in common: the expected texts show EnvType 1
         // and Cookie 42, which no row sets itself. Two equal items show how the array elements
         // are joined.
         auto ret = ListReply<QueryHKOrder_Ret>(6008);
         ret.HKOrderArr = {SampleOrder(), SampleOrder()};
         return WriteReply<CProtoQueryHKOrder>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"6008","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("HKOrderArr":[)") +
         kSampleOrderText + "," + kSampleOrderText + R"(]},"Version":"1"})",
     Reread<CProtoQueryHKOrder>},
    {"orders_time_out_is_the_header_alone",
     [] {
         auto ret = ListReply<QueryHKOrder_Ret>(6008, 502);
         ret.ErrDesc = "协议超时";
         // The list is filled on purpose. The expected text still has no RetData, so it is the
         // ErrCode and not an empty vector that drops the body, and the Cookie goes with it.
         ret.HKOrderArr = {SampleOrder()};
         return WriteReply<CProtoQueryHKOrder>(ret);
     },
     R"({"ErrCode":"502","ErrDesc":"协议超时","Protocol":"6008","Version":"1"})", Reread<CProtoQueryHKOrder>},
    {"positions_with_a_loss",
     [] {
         auto ret = ListReply<QueryHKPosition_Ret>(6009);
         ret.HKPositionArr = {SamplePosition()};
         return WriteReply<CProtoQueryHKPosition>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"6009","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("HKPositionArr":[)") +
         kSamplePositionText + R"(]},"Version":"1"})",
     Reread<CProtoQueryHKPosition>},
    {"no_deals_the_list_is_null_and_does_not_read_back",
     [] { return WriteReply<CProtoQueryHKDeal>(ListReply<QueryHKDeal_Ret>(6010)); },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6010","RetData":{"Cookie":"42","EnvType":"1","HKDealArr":null},)"
     R"("Version":"1"})",
     Reread<CProtoQueryHKDeal>, false},
    {"deals_without_counterparty",
     [] {
         auto ret = ListReply<QueryHKDeal_Ret>(6010);
         // A current deal has no counterparty keys. They belong to the history deal, whose row
         // below expects ContraBrokerID and ContraBrokerName.
         ret.HKDealArr = {SampleDeal()};
         return WriteReply<CProtoQueryHKDeal>(ret);
     },
     std::string(R"({"ErrCode":"0","ErrDesc":"","Protocol":"6010","RetData":{"Cookie":"42","EnvType":"1",)"
                 R"("HKDealArr":[)") +
         kSampleDealText + R"(]},"Version":"1"})",
     Reread<CProtoQueryHKDeal>},
    {"history_orders_with_ErrCode_without_LocalID_and_DealtAvgPrice",
     [] {
         auto ret = ListReply<QueryHKHisOrder_Ret>(6011);
         // The item's own ErrCode is 9 while the header's is 0. They sit at different levels of
         // the JSON, so a nonzero item code neither turns the reply into an error nor suppresses
         // its list.
         ret.HKOrderArr = {SampleHKHisOrder()};
         return WriteReply<CProtoQueryHKHisOrder>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6011","RetData":{"Cookie":"42","EnvType":"1","HKOrderArr":[)"
     R"({"DealtQty":"10","ErrCode":"9","OrderID":"31","OrderSide":"2","OrderType":"1","Price":"175250",)"
     R"("Qty":"10","Status":"3","StockCode":"00700","StockName":"苹果","SubmitedTime":"1600000000",)"
     R"("UpdatedTime":"1600000100"}]},"Version":"1"})",
     Reread<CProtoQueryHKHisOrder>},
    {"history_deals_with_counterparty",
     [] {
         auto ret = ListReply<QueryHKHisDeal_Ret>(6012);
         ret.HKDealArr = {SampleHisDeal()};
         return WriteReply<CProtoQueryHKHisDeal>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"6012","RetData":{"Cookie":"42","EnvType":"1","HKDealArr":[)"
     R"({"ContraBrokerID":"6998","ContraBrokerName":"中国投资","DealID":"801","OrderID":"22","OrderSide":"1",)"
     R"("Price":"352200","Qty":"100","StockCode":"00700","StockName":"腾讯控股","Time":"1500000030"}]},)"
     R"("Version":"1"})",
     Reread<CProtoQueryHKHisDeal>},
    {"history_deals_refused",
     [] {
         auto ret = ListReply<QueryHKHisDeal_Ret>(6012, 400);
         // No item is added here, unlike in the orders time-out row. The code 400 gives the same
         // header-only form as 502.
         ret.ErrDesc = "发送失败";
         return WriteReply<CProtoQueryHKHisDeal>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"发送失败","Protocol":"6012","Version":"1"})",
     Reread<CProtoQueryHKHisDeal>},
};

INSTANTIATE_TEST_SUITE_P(HKQueryReplies, CodecWriteTest, ::testing::ValuesIn(kReplyCases), WriteCaseName);

// The outer object is left open: each use adds either a closing brace or a RetData member followed
// by one. ErrCode is "0", so the reader goes on to look for the list.
const std::string kDealsHead = R"({"ErrCode":"0","ErrDesc":"","Protocol":"6010","Version":"1")";

// A null element is passed over, whereas an element that lacks a required key ends the reading and
// fails the reply. Items read before the failure stay in the record, so a caller that gets false
// must not take the vector for empty.
TEST(HKQueryCodecs, DealListSkipsNullElementsAndStopsAtAFailingItem) {
    const std::string deal = kSampleDealText;
    QueryHKDeal_Ret skipped;
    EXPECT_TRUE(ParseReply<CProtoQueryHKDeal>(kDealsHead +
                                                  R"(,"RetData":{"Cookie":"42","EnvType":"1","HKDealArr":[)" +
                                                  deal + ",null," + deal + "]}}",
                                              skipped));
    // The array holds a deal, a null and a deal again: two items must come out, with no blank
    // record in the null's place.
    EXPECT_EQ(skipped.HKDealArr.size(), 2u);
    EXPECT_EQ(skipped.HKDealArr[1].StockName, L"腾讯控股");

    // The middle element has OrderID and OrderSide but no DealID. Of the three elements just the
    // first is kept: the broken one is not added half-filled, and the good one after it is not
    // reached.
    QueryHKDeal_Ret stopped;
    EXPECT_FALSE(ParseReply<CProtoQueryHKDeal>(
        kDealsHead + R"(,"RetData":{"Cookie":"42","EnvType":"1","HKDealArr":[)" + deal +
            R"(,{"OrderID":"22","OrderSide":"1"},)" + deal + "]}}",
        stopped));
    // Asserted rather than expected, because the next line indexes the vector and would be out of
    // bounds if it were empty.
    ASSERT_EQ(stopped.HKDealArr.size(), 1u);
    EXPECT_EQ(stopped.HKDealArr[0].DealID, 801);
}

// The header code decides whether a body is needed at all. With 502 the reply reads without
// RetData, and a RetData that is present is ignored; with 0 the body, its EnvType and a real array
// are all required.
TEST(HKQueryCodecs, ListReplyReadingFollowsTheErrCode) {
    // The cookie column shows how far reading got. "Success without the list" gives false with 42,
    // since EnvType and Cookie were taken before the list was missed. Without EnvType the result
    // is false with 0, since reading stopped before the Cookie. In a deal request the same key may
    // be left out.
    const struct {
        const char* name;
        std::string text;
        bool ok;
        std::int32_t cookie;
    } cases[] = {
        {"error reply: header alone reads",
         R"({"ErrCode":"502","ErrDesc":"x","Protocol":"6010","Version":"1"})", true, 0},
        {"error reply: a body is not read",
         R"({"ErrCode":"502","Protocol":"6010","Version":"1","RetData":{"Cookie":"42","EnvType":"1","HKDealArr":[]}})",
         true, 0},
        {"success without RetData", kDealsHead + "}", false, 0},
        {"success with a null RetData", kDealsHead + R"(,"RetData":null})", false, 0},
        {"success without the list", kDealsHead + R"(,"RetData":{"Cookie":"42","EnvType":"1"}})", false, 42},
        {"success with an object for the list",
         kDealsHead + R"(,"RetData":{"Cookie":"42","EnvType":"1","HKDealArr":{}}})", false, 42},
        {"success with an empty list",
         kDealsHead + R"(,"RetData":{"Cookie":"42","EnvType":"1","HKDealArr":[]}})", true, 42},
        {"success without EnvType: the list is not read",
         kDealsHead + R"(,"RetData":{"Cookie":"42","HKDealArr":[)" + kSampleDealText + "]}}", false, 0},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so that a Cookie of 42 left by one row cannot be mistaken
        // for the result of the next.
        QueryHKDeal_Ret ret;
        EXPECT_EQ(ParseReply<CProtoQueryHKDeal>(c.text, ret), c.ok) << c.name;
        EXPECT_EQ(ret.Cookie, c.cookie) << c.name;
        // This holds for the last row too, although its text has a complete deal: the failure at
        // EnvType comes before the list.
        EXPECT_TRUE(ret.HKDealArr.empty()) << c.name;
    }
}

// The list can be written and read apart from the rest of the reply. Both static members take the
// value that stands for RetData, not the root, and both return false when they cannot do their
// part: writing when the key is present, reading when the value holds no list.
TEST(HKQueryCodecs, ArrayMembersWorkOnTheRetDataValue) {
    QueryHKHisDeal_Ret ret;
    ret.HKDealArr = {SampleHisDeal()};
    // A default Json::Value is null; jsoncpp turns it into an object when the first member is set.
    Json::Value retData;
    ASSERT_TRUE(CProtoQueryHKHisDeal::MakeHKDealArr(retData, ret));
    EXPECT_FALSE(CProtoQueryHKHisDeal::MakeHKDealArr(retData, ret)) << "the key exists already";
    ASSERT_TRUE(CProtoQueryHKHisDeal::ParseHKDealArr(retData, ret));
    // The record still has the deal it was written from, so reading one item gives 1 + 1 = 2. A
    // caller that wants just the new items must empty the vector first.
    ASSERT_EQ(ret.HKDealArr.size(), 2u) << "items are appended to the vector";
    // Index 1 is the item that came back from the JSON, so this checks that the wide text survives
    // both directions.
    EXPECT_EQ(ret.HKDealArr[1].ContraBrokerName, L"中国投资");
    EXPECT_FALSE(CProtoQueryHKHisDeal::ParseHKDealArr(Json::Value(), ret));
}

// The tables give the order in which item keys are read. Moving a key changes which members are
// already filled when a required key turns out to be missing, even though the written text stays
// the same.
TEST(HKQueryCodecs, ItemDescriptorsFollowTheItemTables) {
    ProtoFieldList fields;
    QueryHKOrder_HKOrderArrItem order;
    CProtoQueryHKOrder::GetHKOrderArrItemFields(fields, order);
    EXPECT_EQ(KeysOf(fields),
              "LocalID,OrderID,OrderType,OrderSide,Status,StockCode,StockName,Price,Qty,DealtQty,"
              "DealtAvgPrice,SubmitedTime,UpdatedTime,ErrCode");
    // The descriptor holds the address of a member in the record passed in, so the list must not
    // be used once that record is gone.
    EXPECT_EQ(fields.front().pMember, &order.LocalID);

    // The list is shared by the checks that follow, so it is emptied before the next table fills
    // it.
    fields.clear();
    QueryHKPosition_HKPositionArrItem position;
    CProtoQueryHKPosition::GetHKPositionArrItemFields(fields, position);
    EXPECT_EQ(KeysOf(fields),
              "StockCode,StockName,Qty,CanSellQty,NominalPrice,MarketVal,CostPrice,CostPriceValid,"
              "PLVal,PLValValid,PLRatio,PLRatioValid,Today_PLVal,Today_BuyQty,Today_BuyVal,"
              "Today_SellQty,Today_SellVal");

    fields.clear();
    QueryHKHisOrder_HKOrderArrItem hisOrder;
    CProtoQueryHKHisOrder::GetHKOrderArrItemFields(fields, hisOrder);
    // Two keys fewer than for a current order: LocalID and DealtAvgPrice are not there, which
    // matches the history text in the reply table.
    EXPECT_EQ(KeysOf(fields),
              "OrderID,OrderType,OrderSide,Status,StockCode,StockName,Price,Qty,DealtQty,"
              "SubmitedTime,UpdatedTime,ErrCode");

    fields.clear();
    QueryHKDeal_HKDealArrItem deal;
    CProtoQueryHKDeal::GetHKDealArrItemFields(fields, deal);
    EXPECT_EQ(KeysOf(fields), "OrderID,DealID,OrderSide,StockCode,StockName,Price,Qty,Time");

    fields.clear();
    QueryHKHisDeal_HKDealArrItem hisDeal;
    CProtoQueryHKHisDeal::GetHKDealArrItemFields(fields, hisDeal);
    // The same eight keys as for a current deal, in the same order, followed by the two
    // counterparty keys.
    EXPECT_EQ(KeysOf(fields),
              "OrderID,DealID,OrderSide,StockCode,StockName,Price,Qty,Time,ContraBrokerID,"
              "ContraBrokerName");
    EXPECT_EQ(fields.back().pMember, &hisDeal.ContraBrokerName);
}

}  // namespace
