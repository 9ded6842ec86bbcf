// Trading days, stock lists, ex-right data, plates, broker queues, global state, user switch and suspensions.
#include "selvane/codecs/quote/ProtoBrokerQueue.h"
#include "selvane/codecs/quote/ProtoExRightInfo.h"
#include "selvane/codecs/quote/ProtoGlobalState.h"
#include "selvane/codecs/quote/ProtoPlateSubIDs.h"
#include "selvane/codecs/quote/ProtoPlatesetIDs.h"
#include "selvane/codecs/quote/ProtoStockList.h"
#include "selvane/codecs/quote/ProtoSuspend.h"
#include "selvane/codecs/quote/ProtoSwitchUser.h"
#include "selvane/codecs/quote/ProtoTradeDate.h"
#include "support/CodecTestKit.h"

namespace {

// Each row gives a name, a reader bound to one codec and record, an optional text read first into
// the same record, the text under test, the expected result and the record written back out. The
// fourth and last columns differ on purpose: output keys come in byte order, so capitals precede
// lower case (StockArr before end_date), numbers are quoted, and an empty list is null. A nullptr
// third column starts from a fresh record. The prior text matters where reading stops early:
// without PlateClass, PlatesetIDs resets it to 0, returns true and leaves Market at the earlier 9,
// not the 1 supplied.
const ReadCase kRequests[] = {
    {"TradeDate_full", ReadRequest<CProtoTradeDate, TradeDate_Req>, nullptr,
     R"({"Version":"1","Protocol":"1013","ReqParam":{"Market":"1","start_date":"2017-01-01","end_date":"2017-01-05"}})",
     true,
     R"({"Protocol":"1013","ReqParam":{"Market":"1","end_date":"2017-01-05","start_date":"2017-01-01"},"Version":"1"})"},
    {"TradeDate_missing_start_fails", ReadRequest<CProtoTradeDate, TradeDate_Req>, nullptr,
     R"({"Version":"1","Protocol":"1013","ReqParam":{"Market":"1","end_date":"2017-01-05"}})", false,
     R"({"Protocol":"1013","ReqParam":{"Market":"1","end_date":"","start_date":""},"Version":"1"})"},
    {"TradeDate_without_ReqParam_reads_empty", ReadRequest<CProtoTradeDate, TradeDate_Req>, nullptr,
     R"({"Version":"1","Protocol":"1013"})", true,
     R"({"Protocol":"1013","ReqParam":{"Market":"0","end_date":"","start_date":""},"Version":"1"})"},
    {"StockList_full", ReadRequest<CProtoStockList, StockList_Req>, nullptr,
     R"({"Version":"1","Protocol":"1014","ReqParam":{"Market":"1","StockType":"3"}})", true,
     R"({"Protocol":"1014","ReqParam":{"Market":"1","StockType":"3"},"Version":"1"})"},
    {"StockList_number_StockType_fails", ReadRequest<CProtoStockList, StockList_Req>, nullptr,
     R"({"Version":"1","Protocol":"1014","ReqParam":{"Market":"1","StockType":3}})", false,
     R"({"Protocol":"1014","ReqParam":{"Market":"1","StockType":"0"},"Version":"1"})"},
    {"ExRightInfo_null_element_is_an_item", ReadRequest<CProtoExRightInfo, ExRightInfo_Req>, nullptr,
     R"({"Version":"1","Protocol":"1025","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"},null]}})",
     true,
     R"({"Protocol":"1025","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"0",)"
     R"("StockCode":""}]},"Version":"1"})"},
    {"ExRightInfo_text_StockArr_fails", ReadRequest<CProtoExRightInfo, ExRightInfo_Req>, nullptr,
     R"({"Version":"1","Protocol":"1025","ReqParam":{"StockArr":"00700"}})", false,
     R"({"Protocol":"1025","ReqParam":{"StockArr":null},"Version":"1"})"},
    {"ExRightInfo_without_StockArr_reads_empty", ReadRequest<CProtoExRightInfo, ExRightInfo_Req>, nullptr,
     R"({"Version":"1","Protocol":"1025","ReqParam":{}})", true,
     R"({"Protocol":"1025","ReqParam":{"StockArr":null},"Version":"1"})"},
    {"PlatesetIDs_full", ReadRequest<CProtoPlatesetIDs, PlatesetIDs_Req>, nullptr,
     R"({"Version":"1","Protocol":"1026","ReqParam":{"PlateClass":"2","Market":"1"}})", true,
     R"({"Protocol":"1026","ReqParam":{"Market":"1","PlateClass":"2"},"Version":"1"})"},
    {"PlatesetIDs_without_PlateClass_leaves_Market", ReadRequest<CProtoPlatesetIDs, PlatesetIDs_Req>,
     R"({"Version":"1","Protocol":"1026","ReqParam":{"PlateClass":"9","Market":"9"}})",
     R"({"Version":"1","Protocol":"1026","ReqParam":{"Market":"1"}})", true,
     R"({"Protocol":"1026","ReqParam":{"Market":"9","PlateClass":"0"},"Version":"1"})"},
    {"PlateSubIDs_full", ReadRequest<CProtoPlateSubIDs, PlateSubIDs_Req>, nullptr,
     R"({"Version":"1","Protocol":"1027","ReqParam":{"Market":"1","StockCode":"BK1001"}})", true,
     R"({"Protocol":"1027","ReqParam":{"Market":"1","StockCode":"BK1001"},"Version":"1"})"},
    {"BrokerQueue_full", ReadRequest<CProtoBrokerQueue, BrokerQueue_Req>, nullptr,
     R"({"Version":"1","Protocol":"1028","ReqParam":{"Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1028","ReqParam":{"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"GlobalState_StateType", ReadRequest<CProtoGlobalState, GlobalState_Req>, nullptr,
     R"({"Version":"1","Protocol":"1029","ReqParam":{"StateType":"2"}})", true,
     R"({"Protocol":"1029","ReqParam":{"StateType":"2"},"Version":"1"})"},
    {"GlobalState_number_StateType_reads", ReadRequest<CProtoGlobalState, GlobalState_Req>, nullptr,
     R"({"Version":"1","Protocol":"1029","ReqParam":{"StateType":2}})", true,
     R"({"Protocol":"1029","ReqParam":{"StateType":"0"},"Version":"1"})"},
    {"GlobalState_empty_ReqParam_reads", ReadRequest<CProtoGlobalState, GlobalState_Req>,
     R"({"Version":"1","Protocol":"1029","ReqParam":{"StateType":"3"}})",
     R"({"Version":"1","Protocol":"1029","ReqParam":{}})", true,
     R"({"Protocol":"1029","ReqParam":{"StateType":"0"},"Version":"1"})"},
    {"SwitchUser_full", ReadRequest<CProtoSwitchUser, SwitchUser_Req>, nullptr,
     R"({"Version":"1","Protocol":"1037","ReqParam":{"Cookie":"7","UserID":"12345678901",)"
     R"("PasswordMD5":"e10adc3949ba59abbe56e057f20f883e"}})",
     true,
     R"({"Protocol":"1037","ReqParam":{"Cookie":"7","PasswordMD5":"e10adc3949ba59abbe56e057f20f883e",)"
     R"("UserID":"12345678901"},"Version":"1"})"},
    {"SwitchUser_without_Cookie", ReadRequest<CProtoSwitchUser, SwitchUser_Req>, nullptr,
     R"({"Version":"1","Protocol":"1037","ReqParam":{"UserID":"5","PasswordMD5":"d"}})", true,
     R"({"Protocol":"1037","ReqParam":{"Cookie":"0","PasswordMD5":"d","UserID":"5"},"Version":"1"})"},
    {"SwitchUser_number_UserID_leaves_digest", ReadRequest<CProtoSwitchUser, SwitchUser_Req>, nullptr,
     R"({"Version":"1","Protocol":"1037","ReqParam":{"Cookie":"7","UserID":5,"PasswordMD5":"d"}})", true,
     R"({"Protocol":"1037","ReqParam":{"Cookie":"7","PasswordMD5":"","UserID":"0"},"Version":"1"})"},
    {"Suspend_full", ReadRequest<CProtoSuspend, Suspend_Req>, nullptr,
     R"({"Version":"1","Protocol":"1039","ReqParam":{"Cookie":"7","start_date":"2017-01-01","end_date":"2017-06-30",)"
     R"("StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"2","StockCode":"AAPL"}]}})",
     true,
     R"({"Protocol":"1039","ReqParam":{"Cookie":"7","StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"2",)"
     R"("StockCode":"AAPL"}],)"
     R"("end_date":"2017-06-30","start_date":"2017-01-01"},"Version":"1"})"},
    {"Suspend_without_start_leaves_the_rest", ReadRequest<CProtoSuspend, Suspend_Req>,
     R"({"Version":"1","Protocol":"1039","ReqParam":{"Cookie":"9","start_date":"a","end_date":"b",)"
     R"("StockArr":[{"Market":"9","StockCode":"pre"}]}})",
     R"({"Version":"1","Protocol":"1039","ReqParam":{"end_date":"2017-06-30","StockArr":[{"Market":"1",)"
     R"("StockCode":"00700"}]}})",
     true,
     R"({"Protocol":"1039","ReqParam":{"Cookie":"0","StockArr":[{"Market":"9","StockCode":"pre"}],"end_date":"b",)"
     R"("start_date":""},"Version":"1"})"},
};

// Fills a successful trading-day record that two rows of kReplies share. ErrCode and ErrDesc stay
// at their defaults, which the success row expects as "0" and an empty text, so a row that wants
// an error sets them itself.
TradeDate_Ret DaysReply() {
    TradeDate_Ret ret;
    // The header's Protocol has to be set by hand. An untouched record writes "0" here, as the
    // last row of kReplyReads shows, and each expected text names its own number.
    ret.Protocol = 1013;
    ret.Market = 1;
    ret.start_date = "2017-01-01";
    ret.end_date = "2017-01-05";
    // Days are plain texts and are written as a bare array of strings in this order, without an
    // object around each day.
    ret.TradeDateArr = {"2017-01-03", "2017-01-04"};
    return ret;
}

// Builds one stock used by both the StockList and the PlateSubIDs rows. The two codecs write
// different subsets of the same item, so the members are filled beyond what either one writes, and
// the expected texts show which are dropped.
StockList_BasicInfoArrItem ListedStock() {
    StockList_BasicInfoArrItem item;
    // The value lies above the 32-bit range, so a narrowing conversion would show: 5000000001 cut
    // to 32 bits is 705032705. StockList writes this member, while PlateSubIDs leaves it out.
    item.StockID = 5000000001;
    item.LotSize = 100;
    item.StockType = 3;
    // Chosen to differ from the 1 that the rows put in the reply's own Market. PlateSubIDs writes
    // 9 inside the item and 1 beside the array, so mixing up the two levels would be visible.
    // StockList writes no Market in the item at all.
    item.Market = 9;
    item.StockCode = "00700";
    item.StockName = "腾达控股";
    item.StockChildType = 2;
    // Neither expected text has a key for this member. The value is nonzero, so a codec that began
    // to write it would fail both rows.
    item.OwnerStockID = 77;
    // An empty text and the zero below are still written, as "" and "0". Only lists turn into null
    // when they are empty.
    item.OwnerStockCode = "";
    item.OwnerMarketType = 0;
    // StockList writes this key and PlateSubIDs does not, the opposite of how the two treat
    // Market.
    item.ListTime = "2004-06-16";
    return item;
}

// Builds an ex-right item in which each number is distinct, so two keys with swapped values cannot
// cancel out in the expected text. From SplitRatio on, the last digits count up from 4 to 15 in
// the order of assignment, which makes it easy to trace a written value back to its member.
ExRightInfo_ExRightInfoArrItem ExRightItem() {
    ExRightInfo_ExRightInfoArrItem item;
    item.StockCode = "00700";
    item.Market = 1;
    item.ExDivDate = "2017-05-19";
    item.SplitRatio = 4;
    // The members with values above five billion must survive as 64-bit numbers. The small values
    // between them belong to ratio members, and the expected text carries both kinds as quoted
    // decimals.
    item.PerCashDiv = 5000000005;
    item.PerShareDivRatio = 6;
    item.PerShareTransRatio = 7;
    item.AllotmentRatio = 8;
    item.AllotmentPrice = 5000000009;
    item.StkSpoRatio = 10;
    item.StkSpoPrice = 5000000011;
    item.ForwardAdjFactorA = 5000000012;
    item.ForwardAdjFactorB = 5000000013;
    item.BackwardAdjFactorA = 5000000014;
    // The wire key has the same spelling as this member, without the second d. Clients depend on
    // the exact key: a reply that carries BackwardAdjFactorB instead is refused in kReplyReads and
    // leaves this member at 0. The spelling also decides the order of output, since the capital A
    // after "Backwar" sorts before the d of BackwardAdjFactorA.
    item.BackwarAdjFactorB = 5000000015;
    return item;
}

// Takes the protocol number as a parameter because the same body is sent under 1028 and 1035. With
// everything else fixed here, the rows for those two numbers can differ in the header alone.
BrokerQueue_Ret BrokerReply(int protocol) {
    BrokerQueue_Ret ret;
    ret.Protocol = protocol;
    ret.Market = 1;
    ret.StockCode = "00700";
    BrokerQueue_BrokerArrItem broker;
    broker.BrokerID = 1;
    broker.BrokerName = "经纪甲";
    broker.BrokerPos = 1;
    // Only the ask side receives a broker. BrokerBidArr stays empty, so the rows built on this
    // record also show that an empty side is written as null and its key is kept.
    ret.BrokerAskArr.push_back(broker);
    return ret;
}

// Builds a reply for two stocks with two lists that the codec writes independently: StockArr
// repeats the stocks, and StockSuspendArr holds the days for each. The first stock has one
// suspended day and the second has none, which covers a filled and an empty inner list in one
// record.
Suspend_Ret SuspendReply() {
    Suspend_Ret ret;
    ret.Protocol = 1039;
    ret.Cookie = 7;
    ret.start_date = "2017-01-01";
    ret.end_date = "2017-06-30";
    Suspend_StockArrItem stock;
    stock.Market = 1;
    stock.StockCode = "00700";
    ret.StockArr.push_back(stock);
    // The same local is changed and pushed again. This works because push_back stores a copy, so
    // the first element keeps Market 1 and 00700.
    stock.Market = 2;
    stock.StockCode = "AAPL";
    ret.StockArr.push_back(stock);
    Suspend_StockSuspendArrItem days;
    days.Market = 1;
    days.StockCode = "00700";
    Suspend_SuspendArrItem day;
    // This number does not reach the output: the expected text holds SuspendTime alone in each day
    // object.
    day.SuspendDay = 20170103;
    day.SuspendTime = "2017-01-03";
    days.SuspendArr.push_back(day);
    ret.StockSuspendArr.push_back(days);
    days.Market = 2;
    days.StockCode = "AAPL";
    // Needed because the local still holds the day added for 00700. Without the clear, AAPL would
    // be written with 2017-01-03 as well, where the expected text has a null SuspendArr.
    days.SuspendArr.clear();
    ret.StockSuspendArr.push_back(days);
    return ret;
}

// Each row pairs a function that builds a record and writes it with the exact text expected, so
// key order, quoting and null lists all count. The rows also fix how each codec treats a nonzero
// ErrCode. TradeDate, StockList and ExRightInfo still write RetData, while PlatesetIDs,
// BrokerQueue and SwitchUser write the header alone. A new codec needs a row of its own for this,
// since the choice cannot be derived from another codec.
const WriteCase kReplies[] = {
    {"TradeDate_days",
     [] {
         auto ret = DaysReply();
         return WriteReply<CProtoTradeDate>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1013","RetData":{"Market":"1","TradeDateArr":["2017-01-03",)"
     R"("2017-01-04"],)"
     R"("end_date":"2017-01-05","start_date":"2017-01-01"},"Version":"1"})"},
    {"TradeDate_error_keeps_body",
     [] {
         auto ret = DaysReply();
         // A nonzero code does not suppress the body for this codec. Market and both dates still
         // appear in RetData next to the 404.
         ret.ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         // Emptied to show that the list becomes null while its key stays in the body.
         ret.TradeDateArr.clear();
         return WriteReply<CProtoTradeDate>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1013","RetData":{"Market":"1","TradeDateArr":null,)"
     R"("end_date":"2017-01-05","start_date":"2017-01-01"},"Version":"1"})"},
    {"StockList_item",
     [] {
         StockList_Ret ret;
         ret.Protocol = 1014;
         ret.Market = 1;
         // The item's own Market of 9 is missing from the expected text, and the only Market
         // written is the reply's 1.
         ret.BasicInfoArr.push_back(ListedStock());
         return WriteReply<CProtoStockList>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1014","RetData":{"BasicInfoArr":[{"ListTime":"2004-06-16",)"
     R"("LotSize":"100",)"
     R"("OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"2","StockCode":"00700","StockID":"5000000001",)"
     R"("StockName":"腾达控股","StockType":"3"}],"Market":"1"},"Version":"1"})"},
    {"StockList_error_keeps_body",
     [] {
         StockList_Ret ret;
         ret.Protocol = 1014;
         ret.Market = 1;
         // No item is pushed, so the error body consists of a null BasicInfoArr and the Market set
         // above.
         ret.ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         return WriteReply<CProtoStockList>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1014","RetData":{"BasicInfoArr":null,"Market":"1"},)"
     R"("Version":"1"})"},
    {"ExRightInfo_item",
     [] {
         ExRightInfo_Ret ret;
         ret.Protocol = 1025;
         ret.ExRightInfoArr.push_back(ExRightItem());
         return WriteReply<CProtoExRightInfo>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1025","RetData":{"ExRightInfoArr":[{"AllotmentPrice":"5000000009",)"
     R"("AllotmentRatio":"8","BackwarAdjFactorB":"5000000015","BackwardAdjFactorA":"5000000014",)"
     R"("ExDivDate":"2017-05-19",)"
     R"("ForwardAdjFactorA":"5000000012","ForwardAdjFactorB":"5000000013","Market":"1","PerCashDiv":"5000000005",)"
     R"("PerShareDivRatio":"6","PerShareTransRatio":"7","SplitRatio":"4","StkSpoPrice":"5000000011","StkSpoRatio":"10",)"
     R"("StockCode":"00700"}]},"Version":"1"})"},
    {"ExRightInfo_error_keeps_body",
     [] {
         ExRightInfo_Ret ret;
         ret.Protocol = 1025;
         // With no other member to carry, RetData shrinks to a null ExRightInfoArr, but the object
         // itself is still written.
         ret.ErrCode = 400;
         ret.ErrDesc = "x";
         return WriteReply<CProtoExRightInfo>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"x","Protocol":"1025","RetData":{"ExRightInfoArr":null},"Version":"1"})"},
    {"PlatesetIDs_plates",
     [] {
         PlatesetIDs_Ret ret;
         ret.Protocol = 1026;
         ret.PlateClass = 2;
         ret.Market = 1;
         PlatesetIDs_PlatesetIDsArrItem plate;
         plate.Market = 1;
         plate.StockCode = "BK1001";
         plate.StockName = "板块甲";
         // A plate's ID is written as a 64-bit number. When a reply is read it is optional:
         // kReplyReads accepts a plate without it and leaves 0.
         plate.StockID = 5000000001;
         ret.PlatesetIDsArr.push_back(plate);
         return WriteReply<CProtoPlatesetIDs>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1026","RetData":{"Market":"1","PlateClass":"2","PlatesetIDsArr":[)"
     R"({"Market":"1","StockCode":"BK1001","StockID":"5000000001","StockName":"板块甲"}]},"Version":"1"})"},
    {"PlatesetIDs_error_is_header_only",
     [] {
         PlatesetIDs_Ret ret;
         ret.Protocol = 1026;
         // The code alone decides the shape here. RetData is missing altogether, in contrast to
         // the null list that TradeDate or StockList would write.
         ret.ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         return WriteReply<CProtoPlatesetIDs>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1026","Version":"1"})"},
    {"PlateSubIDs_stocks_without_ID_and_listing",
     [] {
         PlateSubIDs_Ret ret;
         ret.Protocol = 1027;
         ret.Market = 1;
         ret.StockCode = "BK1001";
         // The shared stock is written without StockID and ListTime, and with its own Market of 9
         // beside the reply's 1 one level up.
         ret.PlateSubIDsArr.push_back(ListedStock());
         return WriteReply<CProtoPlateSubIDs>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1027","RetData":{"Market":"1","PlateSubIDsArr":[{"LotSize":"100",)"
     R"("Market":"9","OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"2","StockCode":"00700",)"
     R"("StockName":"腾达控股","StockType":"3"}],"StockCode":"BK1001"},"Version":"1"})"},
    {"BrokerQueue_empty_bid_side_is_null",
     [] {
         auto ret = BrokerReply(1028);
         return WriteReply<CProtoBrokerQueue>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1028","RetData":{"BrokerAskArr":[{"BrokerID":"1","BrokerName":"经纪甲",)"
     R"("BrokerPos":"1"}],"BrokerBidArr":null,"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"BrokerQueue_push_differs_only_in_Protocol",
     [] {
         // Protocol 1035 goes through the same codec and gives the same RetData as 1028, so a
         // change to the body affects both messages.
         auto ret = BrokerReply(1035);
         return WriteReply<CProtoBrokerQueue>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1035","RetData":{"BrokerAskArr":[{"BrokerID":"1","BrokerName":"经纪甲",)"
     R"("BrokerPos":"1"}],"BrokerBidArr":null,"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"BrokerQueue_error_is_header_only",
     [] {
         auto ret = BrokerReply(1028);
         // The record still holds a market, a stock code and one ask broker from BrokerReply.
         // Their absence from the expected text therefore shows that the body is dropped, and not
         // merely that it was empty.
         ret.ErrCode = 407;
         ret.ErrDesc = "股票未订阅！";
         return WriteReply<CProtoBrokerQueue>(ret);
     },
     R"({"ErrCode":"407","ErrDesc":"股票未订阅！","Protocol":"1028","Version":"1"})"},
    {"GlobalState_state",
     [] {
         GlobalState_Ret ret;
         ret.Protocol = 1029;
         // The five markets get the values 1 to 5 so that each key can be matched to its member.
         // The output lists them in byte order, which puts Market_HKFuture right after Market_HK.
         ret.Market_HK = 1;
         ret.Market_US = 2;
         ret.Market_SH = 3;
         ret.Market_SZ = 4;
         ret.Market_HKFuture = 5;
         ret.Quote_Logined = 1;
         // A zero flag is written as "0" and not left out.
         ret.Trade_Logined = 0;
         // Thirteen digits do not fit in 32 bits, so this needs a 64-bit member and conversion.
         ret.TimeStamp = 1500000000123;
         // This is the body's Version, a wide text, and it is separate from the protocol version
         // in the header, which stays "1" in the same expected text. The two escapes are the
         // characters 版本, which must come out as UTF-8.
         ret.Version = L"\u7248\u672C 3.2";
         return WriteReply<CProtoGlobalState>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1029","RetData":{"Market_HK":"1","Market_HKFuture":"5","Market_SH":"3",)"
     R"("Market_SZ":"4","Market_US":"2","Quote_Logined":"1","TimeStamp":"1500000000123","Trade_Logined":"0",)"
     R"("Version":"版本 3.2"},"Version":"1"})"},
    {"SwitchUser_cookie",
     [] {
         SwitchUser_Ret ret;
         ret.Protocol = 1037;
         ret.Cookie = 7;
         return WriteReply<CProtoSwitchUser>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1037","RetData":{"Cookie":"7"},"Version":"1"})"},
    {"SwitchUser_error_is_header_only",
     [] {
         SwitchUser_Ret ret;
         ret.Protocol = 1037;
         // Set although it must not appear: the expected error text has no RetData, so this 7
         // shows that the cookie is dropped. ErrDesc is left unset and is still written as an
         // empty text.
         ret.Cookie = 7;
         ret.ErrCode = 400;
         return WriteReply<CProtoSwitchUser>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"","Protocol":"1037","Version":"1"})"},
    {"Suspend_days_per_stock",
     [] {
         auto ret = SuspendReply();
         return WriteReply<CProtoSuspend>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1039","RetData":{"Cookie":"7","StockArr":[{"Market":"1",)"
     R"("StockCode":"00700"},)"
     R"({"Market":"2","StockCode":"AAPL"}],"StockSuspendArr":[{"Market":"1","StockCode":"00700","SuspendArr":[)"
     R"({"SuspendTime":"2017-01-03"}]},{"Market":"2","StockCode":"AAPL","SuspendArr":null}],"end_date":"2017-06-30",)"
     R"("start_date":"2017-01-01"},"Version":"1"})"},
    {"Suspend_no_stock_keeps_StockArr",
     [] {
         auto ret = SuspendReply();
         // Clearing only this list shows that it does not affect StockArr. The expected text keeps
         // both stocks and writes StockSuspendArr as null.
         ret.StockSuspendArr.clear();
         return WriteReply<CProtoSuspend>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1039","RetData":{"Cookie":"7","StockArr":[{"Market":"1",)"
     R"("StockCode":"00700"},)"
     R"({"Market":"2","StockCode":"AAPL"}],"StockSuspendArr":null,"end_date":"2017-06-30","start_date":"2017-01-01"},)"
     R"("Version":"1"})"},
};

// The sides have different lengths, two asks and three bids, so using one side's count for the
// other would lose or add a broker. BrokerID runs from 1 to 5 across both sides while BrokerPos
// starts again at 1 for the bids, which makes a broker on the wrong side easy to spot. ErrDesc is
// absent, and the row that reads this text expects it to be empty.
constexpr char kTwoAsksThreeBids[] =
    R"({"Version":"1","Protocol":"1028","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700",)"
    R"("BrokerAskArr":[{"BrokerID":"1","BrokerName":"a","BrokerPos":"1"},{"BrokerID":"2","BrokerName":"b",)"
    R"("BrokerPos":"2"}],)"
    R"("BrokerBidArr":[{"BrokerID":"3","BrokerName":"c","BrokerPos":"1"},{"BrokerID":"4","BrokerName":"d",)"
    R"("BrokerPos":"2"},)"
    R"({"BrokerID":"5","BrokerName":"e","BrokerPos":"3"}]}})";

// Same columns as kRequests, applied to replies. On a failure the last column still matters,
// because it fixes what remains in the record. A numeric day leaves "2017-01-03" and an empty
// second entry, with both dates unread. BrokerQueue reads its sides in its own way: null bids
// leave both sides empty, yet an ask with an unquoted BrokerID loses only the asks and keeps the
// bids. Both return false. Suspend refuses a reply outright, and even Protocol stays 0.
const ReadCase kReplyReads[] = {
    {"TradeDate_reply_days", ReadReply<CProtoTradeDate, TradeDate_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1013","ErrCode":"0","RetData":{"Market":"1","TradeDateArr":["2017-01-03",)"
     R"("2017-01-04"],)"
     R"("start_date":"a","end_date":"b"}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1013","RetData":{"Market":"1","TradeDateArr":["2017-01-03",)"
     R"("2017-01-04"],)"
     R"("end_date":"b","start_date":"a"},"Version":"1"})"},
    {"TradeDate_reply_null_days_clears_the_list", ReadReply<CProtoTradeDate, TradeDate_Ret>,
     R"({"Version":"1","Protocol":"1013","ErrCode":"0","RetData":{"Market":"1","TradeDateArr":["2017-01-03"],)"
     R"("start_date":"a","end_date":"b"}})",
     R"({"Version":"1","Protocol":"1013","ErrCode":"0","RetData":{"Market":"2","TradeDateArr":null,)"
     R"("start_date":"c","end_date":"d"}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1013","RetData":{"Market":"2","TradeDateArr":null,)"
     R"("end_date":"d","start_date":"c"},"Version":"1"})"},
    {"TradeDate_reply_number_day_fails", ReadReply<CProtoTradeDate, TradeDate_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1013","ErrCode":"0","RetData":{"Market":"1","TradeDateArr":["2017-01-03",20170104],)"
     R"("start_date":"a","end_date":"b"}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1013","RetData":{"Market":"1","TradeDateArr":["2017-01-03",""],)"
     R"("end_date":"","start_date":""},"Version":"1"})"},
    {"StockList_reply_optional_keys_absent", ReadReply<CProtoStockList, StockList_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1014","ErrCode":"0","RetData":{"Market":"1","BasicInfoArr":[)"
     R"({"StockID":"1","LotSize":"100","StockName":"n","StockCode":"00700","StockType":"3"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1014","RetData":{"BasicInfoArr":[{"ListTime":"","LotSize":"100",)"
     R"("OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"0","StockCode":"00700","StockID":"1",)"
     R"("StockName":"n","StockType":"3"}],"Market":"1"},"Version":"1"})"},
    {"StockList_reply_without_StockType_fails", ReadReply<CProtoStockList, StockList_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1014","ErrCode":"0","RetData":{"Market":"1","BasicInfoArr":[)"
     R"({"StockID":"1","LotSize":"100","StockName":"n","StockCode":"00700"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1014","RetData":{"BasicInfoArr":[{"ListTime":"","LotSize":"100",)"
     R"("OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"0","StockCode":"00700","StockID":"1",)"
     R"("StockName":"n","StockType":"0"}],"Market":"1"},"Version":"1"})"},
    {"ExRightInfo_reply_misspelled_key", ReadReply<CProtoExRightInfo, ExRightInfo_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1025","ErrCode":"0","RetData":{"ExRightInfoArr":[{"StockCode":"00700","Market":"1",)"
     R"("ExDivDate":"d","SplitRatio":"1","PerCashDiv":"2","PerShareDivRatio":"3","PerShareTransRatio":"4",)"
     R"("AllotmentRatio":"5","AllotmentPrice":"6","StkSpoRatio":"7","StkSpoPrice":"8","ForwardAdjFactorA":"9",)"
     R"("ForwardAdjFactorB":"10","BackwardAdjFactorA":"11","BackwardAdjFactorB":"12"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1025","RetData":{"ExRightInfoArr":[{"AllotmentPrice":"6",)"
     R"("AllotmentRatio":"5","BackwarAdjFactorB":"0","BackwardAdjFactorA":"11","ExDivDate":"d","ForwardAdjFactorA":"9",)"
     R"("ForwardAdjFactorB":"10","Market":"1","PerCashDiv":"2","PerShareDivRatio":"3","PerShareTransRatio":"4",)"
     R"("SplitRatio":"1","StkSpoPrice":"8","StkSpoRatio":"7","StockCode":"00700"}]},"Version":"1"})"},
    {"PlatesetIDs_reply_without_StockID", ReadReply<CProtoPlatesetIDs, PlatesetIDs_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1026","ErrCode":"0","RetData":{"PlateClass":"1","Market":"1","PlatesetIDsArr":[)"
     R"({"Market":"1","StockCode":"BK1","StockName":"p"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1026","RetData":{"Market":"1","PlateClass":"1","PlatesetIDsArr":[)"
     R"({"Market":"1","StockCode":"BK1","StockID":"0","StockName":"p"}]},"Version":"1"})"},
    {"PlateSubIDs_reply_five_required_keys", ReadReply<CProtoPlateSubIDs, PlateSubIDs_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1027","ErrCode":"0","RetData":{"Market":"1","StockCode":"BK1","PlateSubIDsArr":[)"
     R"({"LotSize":"100","Market":"1","StockName":"n","StockCode":"00700","StockType":"3"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1027","RetData":{"Market":"1","PlateSubIDsArr":[{"LotSize":"100",)"
     R"("Market":"1","OwnerMarketType":"0","OwnerStockCode":"","StockChildType":"0","StockCode":"00700",)"
     R"("StockName":"n","StockType":"3"}],"StockCode":"BK1"},"Version":"1"})"},
    {"BrokerQueue_reply_both_sides", ReadReply<CProtoBrokerQueue, BrokerQueue_Ret>, nullptr,
     kTwoAsksThreeBids, true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1028","RetData":{"BrokerAskArr":[{"BrokerID":"1","BrokerName":"a",)"
     R"("BrokerPos":"1"},{"BrokerID":"2","BrokerName":"b","BrokerPos":"2"}],"BrokerBidArr":[{"BrokerID":"3",)"
     R"("BrokerName":"c","BrokerPos":"1"},{"BrokerID":"4","BrokerName":"d","BrokerPos":"2"},{"BrokerID":"5",)"
     R"("BrokerName":"e","BrokerPos":"3"}],"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"BrokerQueue_reply_null_bids_reads_no_side", ReadReply<CProtoBrokerQueue, BrokerQueue_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1028","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700",)"
     R"("BrokerAskArr":[{"BrokerID":"1","BrokerName":"a","BrokerPos":"1"}],"BrokerBidArr":null}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1028","RetData":{"BrokerAskArr":null,"BrokerBidArr":null,"Market":"1",)"
     R"("StockCode":"00700"},"Version":"1"})"},
    {"BrokerQueue_reply_failed_ask_fails_despite_bids", ReadReply<CProtoBrokerQueue, BrokerQueue_Ret>,
     nullptr,
     R"({"Version":"1","Protocol":"1028","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700",)"
     R"("BrokerAskArr":[{"BrokerID":1,"BrokerName":"a","BrokerPos":"1"}],)"
     R"("BrokerBidArr":[{"BrokerID":"3","BrokerName":"c","BrokerPos":"1"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1028","RetData":{"BrokerAskArr":null,"BrokerBidArr":[{"BrokerID":"3",)"
     R"("BrokerName":"c","BrokerPos":"1"}],"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"SwitchUser_reply_reads_Cookie", ReadReply<CProtoSwitchUser, SwitchUser_Ret>,
     R"({"Version":"1","Protocol":"1037","ErrCode":"0","RetData":{"Cookie":"9"}})",
     R"({"Version":"1","Protocol":"1037","ErrCode":"0","RetData":{"Cookie":"7"}})", true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1037","RetData":{"Cookie":"7"},"Version":"1"})"},
    {"Suspend_reads_no_reply", ReadReply<CProtoSuspend, Suspend_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1039","ErrCode":"0","RetData":{"Cookie":"7"}})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"0","RetData":{"Cookie":"0","StockArr":null,"StockSuspendArr":null,)"
     R"("end_date":"","start_date":""},"Version":"1"})"},
};

}  // namespace

// The first argument is a prefix that must be unique among the instantiations of one suite.
// CodecReadTest is instantiated again below for replies, hence the two different prefixes. The
// last argument generates each test's suffix, and googletest requires those suffixes to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MarketInfoRequests, CodecReadTest, ::testing::ValuesIn(kRequests), ReadCaseName);
// Write rows need a suite of their own because their parameter is a WriteCase, which holds a
// function and a text instead of input to be read.
INSTANTIATE_TEST_SUITE_P(MarketInfoReplies, CodecWriteTest, ::testing::ValuesIn(kReplies), WriteCaseName);
INSTANTIATE_TEST_SUITE_P(MarketInfoReplyReads, CodecReadTest, ::testing::ValuesIn(kReplyReads), ReadCaseName);

// A flat error reply counts as read without its body, even when one is there.
TEST(SwitchUserReply, ErrorReplyLeavesTheBodyUnread) {
    SwitchUser_Ret ret;
    // Differs both from the 7 in the text and from the default 0, so the last check can tell an
    // unread body from one that was read or reset.
    ret.Cookie = 9;
    // The codec gets no request record and only a pointer to the reply, so ret has to outlive it.
    CProtoSwitchUser codec(nullptr, &ret);
    // The result is true although the reply reports an error: the return value tells whether the
    // text was readable, and callers learn of the error from ErrCode.
    EXPECT_TRUE(ReadRoot(
        codec, false,
        R"({"Version":"1","Protocol":"1037","ErrCode":"400","ErrDesc":"e","RetData":{"Cookie":"7"}})"));
    // The header is still taken in full, with the quoted "400" converted to a number.
    EXPECT_EQ(ret.ErrCode, 400);
    EXPECT_EQ(ret.ErrDesc, "e");
    EXPECT_EQ(ret.Cookie, 9);
}
