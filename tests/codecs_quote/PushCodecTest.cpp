// Quote pushes, written the way their senders write them, and the request forms of the push codecs.
#include "selvane/codecs/quote/ProtoPushBatchBasic.h"
#include "selvane/codecs/quote/ProtoPushGearPrice.h"
#include "selvane/codecs/quote/ProtoPushHeartBeat.h"
#include "selvane/codecs/quote/ProtoPushKLData.h"
#include "selvane/codecs/quote/ProtoPushRTData.h"
#include "selvane/codecs/quote/ProtoPushTickerPrice.h"
#include "support/CodecTestKit.h"

namespace {

// Checks the exact JSON that push codecs write from filled structs, and the fields they take from
// request JSON. Each builder returns a struct for one protocol number holding a single array item;
// the write rows use that struct as it is or alter it first, then pass it to the writer for one
// codec. The read rows go the other way: a codec parses a request and the resulting fields are
// compared as JSON text. Expected texts list keys alphabetically and put numbers in quotes, so a
// builder value and its string must be changed together.
PushBatchBasic_Ret BatchPush() {
    PushBatchBasic_Ret ret;
    ret.Protocol = 1030;
    PushBatchBasic_SubSnapshotArrItem item;
    item.Market = 2;
    item.StockCode = "AAPL";
    item.High = 1;
    item.Open = 2;
    item.LastClose = 3;
    item.Low = 4;
    item.CurPrice = 5;
    item.Suspension = 2;
    item.TurnoverRate = 7;
    // Volume and Turnover lie above 4294967295, the largest unsigned 32-bit value. If a codec
    // narrowed 5000000008 to 32 bits, the text would show 705032712 and the row would fail.
    item.Volume = 5000000008;
    item.Turnover = 5000000009;
    item.Amplitude = 10;
    item.Date = L"2017-06-01";
    item.Time = L"09:30:00";
    item.ListTime = L"1980-12-12";
    item.PriceSpread = 10;
    ret.SubSnapshotArr.push_back(item);
    return ret;
}

// Builds one price level whose six numbers all differ, so swapping the buy and sell sides, or an
// order count with a volume, changes the written text. The row for an empty book starts from this
// struct too and clears the array.
PushGearPrice_Ret GearPush() {
    PushGearPrice_Ret ret;
    ret.Protocol = 1031;
    ret.Market = 1;
    ret.StockCode = "00700";
    PushGearPrice_GearArrItem level;
    level.BuyPrice = 351800;
    level.BuyOrder = 3;
    level.BuyVol = 12000;
    level.SellPrice = 352000;
    level.SellOrder = 5;
    level.SellVol = 8000;
    ret.GearArr.push_back(level);
    return ret;
}

// RehabType is deliberately 0 here: the expected text still contains "RehabType":"0", which shows
// that a zero field is written and not left out.
PushKLData_Ret KLinePush() {
    PushKLData_Ret ret;
    ret.Protocol = 1032;
    ret.RehabType = 0;
    ret.KLType = 1;
    ret.Market = 1;
    ret.StockCode = "00700";
    PushKLData_KLDataArrItem item;
    item.Time = L"2017-06-01 09:31:00";
    // The four prices exceed 32 bits and differ only in their last digit, so both a narrowed value
    // and a mix-up such as Open with Close show in the output.
    item.Open = 5000000001;
    item.Close = 5000000002;
    item.High = 5000000003;
    item.Low = 5000000004;
    item.PERatio = 5;
    item.TurnoverRate = 6;
    item.Volume = 5000000007;
    item.Turnover = 5000000008;
    ret.KLDataArr.push_back(item);
    return ret;
}

// The values fit together: Turnover 15300000 is Price 153000 times Volume 100, and NextSequence 8
// follows the tick's Sequence 7. The writer is expected to output them as given.
PushTickerPrice_Ret TickPush() {
    PushTickerPrice_Ret ret;
    ret.Protocol = 1033;
    ret.Market = 2;
    ret.StockCode = "AAPL";
    ret.NextSequence = 8;
    PushTickerPrice_TickerArrItem tick;
    // Time is a narrow string in this item, while the K-line and minute items use wide literals.
    // The expected JSON has the same plain form for both.
    tick.Time = "2017-05-31 21:30:00";
    tick.Price = 153000;
    tick.Direction = 2;
    tick.Sequence = 7;
    tick.Volume = 100;
    tick.Turnover = 15300000;
    ret.TickerArr.push_back(tick);
    return ret;
}

// CurPrice to Turnover count up from 2 to 6, so two of these fields written under each other's
// keys would be noticed. Num is set by hand and has to be kept in step with the array if items are
// added.
PushRTData_Ret MinutePush() {
    PushRTData_Ret ret;
    ret.Protocol = 1034;
    ret.Num = 1;
    ret.Market = 1;
    ret.StockCode = "00700";
    PushRTData_RTDataArrItem item;
    item.DataStatus = 1;
    item.Time = L"2017-06-01 09:31:00";
    item.OpenedMins = 1;
    item.CurPrice = 2;
    item.LastClose = 3;
    item.AvgPrice = 4;
    item.Volume = 5;
    item.Turnover = 6;
    ret.RTDataArr.push_back(item);
    return ret;
}

// Each row holds a case name, a lambda that returns the written text, and the exact text expected.
// The struct is created inside the lambda, so changes made for one row can't leak into another. No
// push row sets ErrCode, ErrDesc or Version, yet all three appear in the output, as "0", an empty
// string and "1".
const WriteCase kPushes[] = {
    {"BatchBasic_items",
     [] {
         auto ret = BatchPush();
         return WritePush<CProtoPushBatchBasic>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1030","RetData":{"SubSnapshotArr":[{"Amplitude":"10","CurPrice":"5",)"
     R"("Date":"2017-06-01","High":"1","LastClose":"3","ListTime":"1980-12-12","Low":"4","Market":"2","Open":"2",)"
     R"("PriceSpread":"10","StockCode":"AAPL","Suspension":"2","Time":"09:30:00","Turnover":"5000000009",)"
     R"("TurnoverRate":"7","Volume":"5000000008"}]},"Version":"1"})"},
    {"BatchBasic_no_item_is_an_object",
     [] {
         // With nothing added to the array, RetData is still an object, and SubSnapshotArr inside
         // it is null, not an empty list.
         PushBatchBasic_Ret ret;
         ret.Protocol = 1030;
         return WritePush<CProtoPushBatchBasic>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1030","RetData":{"SubSnapshotArr":null},"Version":"1"})"},
    {"GearPrice_levels",
     [] {
         auto ret = GearPush();
         return WritePush<CProtoPushGearPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1031","RetData":{"GearArr":[{"BuyOrder":"3","BuyPrice":"351800",)"
     R"("BuyVol":"12000","SellOrder":"5","SellPrice":"352000","SellVol":"8000"}],"Market":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"GearPrice_no_level_is_null",
     [] {
         auto ret = GearPush();
         // Clearing the array leaves Market and StockCode set, so the row proves that they are
         // still written beside a null GearArr.
         ret.GearArr.clear();
         return WritePush<CProtoPushGearPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1031","RetData":{"GearArr":null,"Market":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"KLData_items_without_DataStatus",
     [] {
         auto ret = KLinePush();
         return WritePush<CProtoPushKLData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1032","RetData":{"KLDataArr":[{"Close":"5000000002",)"
     R"("High":"5000000003",)"
     R"("Low":"5000000004","Open":"5000000001","PERatio":"5","Time":"2017-06-01 09:31:00","Turnover":"5000000008",)"
     R"("TurnoverRate":"6","Volume":"5000000007"}],"KLType":"1","Market":"1","RehabType":"0","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"TickerPrice_ticks",
     [] {
         auto ret = TickPush();
         // Ticks go through WriteReply, unlike the other pushes in this table, which use
         // WritePush.
         return WriteReply<CProtoPushTickerPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1033","RetData":{"Market":"2","NextSequence":"8","StockCode":"AAPL",)"
     R"("TickerArr":[{"Direction":"2","Price":"153000","Sequence":"7","Time":"2017-05-31 21:30:00",)"
     R"("Turnover":"15300000",)"
     R"("Volume":"100"}]},"Version":"1"})"},
    {"TickerPrice_no_tick_keeps_body",
     [] {
         auto ret = TickPush();
         ret.TickerArr.clear();
         // An empty tick list with NextSequence 0 still gives a full body: the zero is written as
         // "0" and TickerArr becomes null.
         ret.NextSequence = 0;
         return WriteReply<CProtoPushTickerPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1033","RetData":{"Market":"2","NextSequence":"0","StockCode":"AAPL",)"
     R"("TickerArr":null},"Version":"1"})"},
    {"RTData_items",
     [] {
         auto ret = MinutePush();
         return WritePush<CProtoPushRTData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1034","RetData":{"Market":"1","Num":"1","RTDataArr":[{"AvgPrice":"4",)"
     R"("CurPrice":"2","DataStatus":"1","LastClose":"3","OpenedMins":"1","Time":"2017-06-01 09:31:00","Turnover":"6",)"
     R"("Volume":"5"}],"StockCode":"00700"},"Version":"1"})"},
    {"HeartBeat_time_stamp",
     [] {
         // This push carries no array; its RetData consists of the single TimeStamp value.
         PushHeartBeat_Ret ret;
         ret.Protocol = 1036;
         ret.TimeStamp = 1500000000;
         return WritePush<CProtoPushHeartBeat>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1036","RetData":{"TimeStamp":"1500000000"},"Version":"1"})"},
};

// These rows pass nullptr as the third entry, so no earlier request is read first and fields that
// aren't reached keep their starting values. An absent Sequence or Reserved comes out as "0" and
// the read goes on. A Num given as a bare number is different: in the GearPrice row it ends the
// reading, so Market stays "0" and StockCode empty although both are present in the input. The
// read is nevertheless expected to return true.
const ReadCase kRequestForms[] = {
    {"KLData_form_is_the_KLine_request", ReadRequest<CProtoPushKLData, PushKLData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1032","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","Num":"3",)"
     R"("StockCode":"00700"}})",
     true,
     R"({"Protocol":"1032","ReqParam":{"KLType":"2","Market":"1","Num":"3","RehabType":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"TickerPrice_form_without_Sequence", ReadRequest<CProtoPushTickerPrice, PushTickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1033","ReqParam":{"Market":"1","StockCode":"00700","Num":"3"}})", true,
     R"({"Protocol":"1033","ReqParam":{"Market":"1","Num":"3","Sequence":"0","StockCode":"00700"},"Version":"1"})"},
    {"HeartBeat_form_without_Reserved", ReadRequest<CProtoPushHeartBeat, PushHeartBeat_Req>, nullptr,
     R"({"Version":"1","Protocol":"1036","ReqParam":{}})", true,
     R"({"Protocol":"1036","ReqParam":{"Reserved":"0"},"Version":"1"})"},
    {"BatchBasic_form", ReadRequest<CProtoPushBatchBasic, PushBatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1030","ReqParam":{"ReqArr":[{"Market":"2","StockCode":"AAPL"}]}})", true,
     R"({"Protocol":"1030","ReqParam":{"ReqArr":[{"Market":"2","StockCode":"AAPL"}]},"Version":"1"})"},
    {"GearPrice_form_stops_at_number_Num", ReadRequest<CProtoPushGearPrice, PushGearPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1031","ReqParam":{"Num":10,"Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1031","ReqParam":{"Market":"0","Num":"0","StockCode":""},"Version":"1"})"},
    {"RTData_form", ReadRequest<CProtoPushRTData, PushRTData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1034","ReqParam":{"Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1034","ReqParam":{"Market":"1","StockCode":"00700"},"Version":"1"})"},
};

}  // namespace

// ValuesIn takes the whole array, so a new row runs without further registration. Its name becomes
// part of the test name and must be unique within the table, using only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pushes, CodecWriteTest, ::testing::ValuesIn(kPushes), WriteCaseName);
INSTANTIATE_TEST_SUITE_P(PushRequestForms, CodecReadTest, ::testing::ValuesIn(kRequestForms), ReadCaseName);
