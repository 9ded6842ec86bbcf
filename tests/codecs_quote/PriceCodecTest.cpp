// Order-book levels, ticks, snapshots and batch basic prices: requests read from client text, replies written
// byte for byte, and replies read back.
#include "selvane/codecs/quote/ProtoBatchBasic.h"
#include "selvane/codecs/quote/ProtoGearPrice.h"
#include "selvane/codecs/quote/ProtoSnapshot.h"
#include "selvane/codecs/quote/ProtoTickerPrice.h"
#include "support/CodecTestKit.h"

namespace {

// Rows use the columns described for a ReadCase by their content: name, reader, optional earlier
// text, text, result, record written back. The codecs differ in strictness. Gear reads Num,
// Market, StockCode in turn; at a missing, null or numeric value it resets that member, stops and
// still returns true, so {"Num":5} gives 0 and keeps the earlier Market 9. Ticker returns false in
// such a case, except for its optional Sequence. Snapshot fails on a bad element, whereas Batch
// ends its list there and returns true. Batch also appends to what the record already holds, while
// Snapshot replaces it.
const ReadCase kRequests[] = {
    {"Gear_full", ReadRequest<CProtoGearPrice, GearPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"5","Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1002","ReqParam":{"Market":"1","Num":"5","StockCode":"00700"},"Version":"1"})"},
    {"Gear_number_Num_stops_before_Market", ReadRequest<CProtoGearPrice, GearPrice_Req>,
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"9","Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":5,"Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1002","ReqParam":{"Market":"9","Num":"0","StockCode":"pre"},"Version":"1"})"},
    {"Gear_null_Market_counts_as_missing", ReadRequest<CProtoGearPrice, GearPrice_Req>,
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"9","Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"5","Market":null,"StockCode":"00700"}})", true,
     R"({"Protocol":"1002","ReqParam":{"Market":"0","Num":"5","StockCode":"pre"},"Version":"1"})"},
    {"Gear_integer_texts", ReadRequest<CProtoGearPrice, GearPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"3000000000","Market":" +7x","StockCode":true}})",
     true,
     R"({"Protocol":"1002","ReqParam":{"Market":"7","Num":"2147483647","StockCode":"true"},"Version":"1"})"},
    {"Gear_without_ReqParam_keeps_members", ReadRequest<CProtoGearPrice, GearPrice_Req>,
     R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"9","Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1002"})", true,
     R"({"Protocol":"1002","ReqParam":{"Market":"9","Num":"9","StockCode":"pre"},"Version":"1"})"},
    {"Gear_number_Version_fails_header", ReadRequest<CProtoGearPrice, GearPrice_Req>, nullptr,
     R"({"Version":1,"Protocol":"1002","ReqParam":{"Num":"5","Market":"1","StockCode":"00700"}})", false,
     R"({"Protocol":"0","ReqParam":{"Market":"0","Num":"0","StockCode":""},"Version":"0"})"},

    {"Ticker_full", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":{"Market":"1","StockCode":"00700","Num":"100",)"
     R"("Sequence":"123456789012"}})",
     true,
     R"({"Protocol":"1012","ReqParam":{"Market":"1","Num":"100","Sequence":"123456789012","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"Ticker_without_Sequence", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":{"Market":"1","StockCode":"00700","Num":"100"}})", true,
     R"({"Protocol":"1012","ReqParam":{"Market":"1","Num":"100","Sequence":"0","StockCode":"00700"},"Version":"1"})"},
    {"Ticker_number_Sequence_is_ignored", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":{"Market":"1","StockCode":"00700","Num":"100","Sequence":5}})",
     true,
     R"({"Protocol":"1012","ReqParam":{"Market":"1","Num":"100","Sequence":"0","StockCode":"00700"},"Version":"1"})"},
    {"Ticker_missing_Num_fails", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":{"Market":"1","StockCode":"00700"}})", false,
     R"({"Protocol":"1012","ReqParam":{"Market":"1","Num":"0","Sequence":"0","StockCode":"00700"},"Version":"1"})"},
    {"Ticker_number_Market_fails", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":{"Market":1,"StockCode":"00700","Num":"100"}})", false,
     R"({"Protocol":"1012","ReqParam":{"Market":"0","Num":"0","Sequence":"0","StockCode":""},"Version":"1"})"},
    {"Ticker_without_ReqParam_reads_empty", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":null})", true,
     R"({"Protocol":"1012","ReqParam":{"Market":"0","Num":"0","Sequence":"0","StockCode":""},"Version":"1"})"},
    {"Ticker_text_ReqParam_fails", ReadRequest<CProtoTickerPrice, TickerPrice_Req>, nullptr,
     R"({"Version":"1","Protocol":"1012","ReqParam":"Market"})", false,
     R"({"Protocol":"1012","ReqParam":{"Market":"0","Num":"0","Sequence":"0","StockCode":""},"Version":"1"})"},
    {"Snapshot_null_element_is_an_item_at_defaults", ReadRequest<CProtoSnapshot, Snapshot_Req>, nullptr,
     R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[null,{"Market":"1","StockCode":"00700"}]}})",
     true,
     R"({"Protocol":"1015","ReqParam":{"StockArr":[{"Market":"0","StockCode":""},{"Market":"1",)"
     R"("StockCode":"00700"}]},"Version":"1"})"},
    {"Snapshot_without_StockArr_reads_empty", ReadRequest<CProtoSnapshot, Snapshot_Req>,
     R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"}]}})",
     R"({"Version":"1","Protocol":"1015","ReqParam":{}})", true,
     R"({"Protocol":"1015","ReqParam":{"StockArr":null},"Version":"1"})"},
    {"Snapshot_object_StockArr_fails", ReadRequest<CProtoSnapshot, Snapshot_Req>, nullptr,
     R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":{"Market":"1","StockCode":"00700"}}})", false,
     R"({"Protocol":"1015","ReqParam":{"StockArr":null},"Version":"1"})"},
    {"Snapshot_number_element_fails", ReadRequest<CProtoSnapshot, Snapshot_Req>, nullptr,
     R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"},7]}})",
     false,
     R"({"Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1","StockCode":"00700"},{"Market":"0",)"
     R"("StockCode":""}]},"Version":"1"})"},
    {"Snapshot_element_without_StockCode_fails", ReadRequest<CProtoSnapshot, Snapshot_Req>, nullptr,
     R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1"}]}})", false,
     R"({"Protocol":"1015","ReqParam":{"StockArr":[{"Market":"1","StockCode":""}]},"Version":"1"})"},

    {"Batch_two_items", ReadRequest<CProtoBatchBasic, BatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"},{"Market":"2",)"
     R"("StockCode":"AAPL"}]}})",
     true,
     R"({"Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"},{"Market":"2",)"
     R"("StockCode":"AAPL"}]},"Version":"1"})"},
    {"Batch_null_element_is_skipped", ReadRequest<CProtoBatchBasic, BatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[null,{"Market":"2","StockCode":"AAPL"}]}})",
     true, R"({"Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"2","StockCode":"AAPL"}]},"Version":"1"})"},
    {"Batch_first_element_without_Market_ends_list", ReadRequest<CProtoBatchBasic, BatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[{"StockCode":"00700"},{"Market":"2",)"
     R"("StockCode":"AAPL"}]}})",
     true, R"({"Protocol":"1023","ReqParam":{"ReqArr":null},"Version":"1"})"},
    {"Batch_number_element_ends_list", ReadRequest<CProtoBatchBasic, BatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"},7,{"Market":"2",)"
     R"("StockCode":"AAPL"}]}})",
     true, R"({"Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"}]},"Version":"1"})"},
    {"Batch_text_ReqArr_reads_empty", ReadRequest<CProtoBatchBasic, BatchBasic_Req>, nullptr,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":"00700"}})", true,
     R"({"Protocol":"1023","ReqParam":{"ReqArr":null},"Version":"1"})"},
    {"Batch_items_append_to_the_record", ReadRequest<CProtoBatchBasic, BatchBasic_Req>,
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"}]}})",
     R"({"Version":"1","Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"2","StockCode":"AAPL"}]}})", true,
     R"({"Protocol":"1023","ReqParam":{"ReqArr":[{"Market":"1","StockCode":"00700"},{"Market":"2",)"
     R"("StockCode":"AAPL"}]},"Version":"1"})"},
};

// Builds a two-level book with the given error code. The levels are filled whatever the code is,
// so the error row can show that they are left out of the text. A caller that wants an empty book
// clears GearArr afterwards.
GearPrice_Ret GearReply(std::int64_t errCode) {
    GearPrice_Ret ret;
    ret.Protocol = 1002;
    ret.ErrCode = errCode;
    ret.Market = 1;
    ret.StockCode = "00700";
    GearPrice_GearArrItem level;
    // All six numbers of the first level differ from one another, so a swap of buy and sell, or of
    // order count and volume, changes the written text.
    level.BuyPrice = 351800;
    level.BuyOrder = 3;
    level.BuyVol = 12000;
    level.SellPrice = 352000;
    level.SellOrder = 5;
    level.SellVol = 8000;
    ret.GearArr.push_back(level);
    // The local is reused after push_back has stored a copy, so the second level inherits
    // everything except the two members set here. Five billion exceeds 32 bits, which a volume has
    // to survive.
    level.BuyVol = 5000000000;
    // Changed from 5 so that the levels differ on the sell side too, and reading or writing one
    // level twice would show.
    level.SellOrder = 2;
    ret.GearArr.push_back(level);
    return ret;
}

// Builds a reply with a single tick for the success row. The error row starts from an empty record
// instead, in order to show the defaults.
TickerPrice_Ret TickerReply() {
    TickerPrice_Ret ret;
    ret.Protocol = 1012;
    ret.Market = 1;
    ret.StockCode = "00700";
    // A negative value checks that the sequence is handled as a signed number: it is written as
    // "-1". When a reply is read, the key may be absent and then counts as 0.
    ret.NextSequence = -1;
    TickerPrice_TickerArrItem tick;
    tick.Time = "2017-06-01 09:30:00";
    // Price, Volume and Turnover agree with each other, as 352000 times 100 is 35200000. Each is
    // written just as it is set here.
    tick.Price = 352000;
    tick.Direction = 1;
    // The tick's own sequence is separate from NextSequence on the reply, and the two have
    // different values so that they cannot be confused in the output.
    tick.Sequence = 123456;
    tick.Volume = 100;
    tick.Turnover = 35200000;
    ret.TickerArr.push_back(tick);
    return ret;
}

// Fills all 47 members so that a single row can check each key. The value of a member encodes its
// position: the third is 3, the fifth is 5000000005 and the twenty-first is "s21". A wrong number
// in the output therefore names the member it came from. When a member is added, continue the
// numbering and extend the expected text, whose keys are in byte order and not in this one.
Snapshot_SnapshotArrItem FullSnapshotItem() {
    Snapshot_SnapshotArrItem item;
    // The offset of five billion marks the members that must hold 64 bits. Cut to 32 bits, this
    // one would read 705032705. Members without the offset get their bare position.
    item.StockID = 5000000001;
    item.StockCode = "s2";
    item.MarketType = 3;
    item.StockType = 4;
    item.LastClose = 5000000005;
    item.NominalPrice = 5000000006;
    item.OpenPrice = 5000000007;
    item.UpdateTime = 5000000008;
    item.SuspendFlag = 5000000009;
    item.ListingStatus = 5000000010;
    item.ListingDate = 5000000011;
    item.Volume = 5000000012;
    item.Turnover = 5000000013;
    item.HighestPrice = 5000000014;
    item.LowestPrice = 5000000015;
    item.TurnoverRate = 16;
    // The seventeenth member is the last one a reply must contain. The read rows accept an item
    // that ends here and refuse one that stops at TurnoverRate.
    item.RetErrCode = 17;
    // From here on the members are optional when a reply is read: an item without them succeeds
    // and leaves numbers at 0 and texts empty. They are all written regardless, even at those
    // defaults.
    item.TotalMarketVal = 5000000018;
    item.CircularMarketVal = 5000000019;
    item.LotSize = 20;
    item.UpdateTimeStr = "s21";
    item.PriceSpread = 22;
    // The Wrt_ group is written flat in the item, with no nested object and no dependence on a
    // flag in the rows shown: the item at defaults writes Wrt_Valid "0" and still lists the whole
    // group.
    item.Wrt_Valid = 23;
    item.Wrt_Type = 24;
    item.Wrt_ConversionRatio = 25;
    item.Wrt_StrikePrice = 5000000026;
    item.Wrt_MaturityDateStr = "s27";
    item.Wrt_EndTradeDateStr = "s28";
    item.Wrt_OwnerStockCode = "s29";
    item.Wrt_OwnerMarketType = 30;
    item.Wrt_RecoveryPrice = 5000000031;
    item.Wrt_StreetVol = 5000000032;
    item.Wrt_IssueVol = 5000000033;
    item.Wrt_StreetRatio = 34;
    item.Wrt_Delta = 35;
    item.Wrt_ImpliedVolatility = 36;
    item.Wrt_Premium = 37;
    // The Eqt_ group follows the same flat layout. In the output Eqt_EYRatio precedes
    // Eqt_EarningPerShare, because keys are compared by byte and a capital Y sorts before a small
    // a.
    item.Eqt_Valid = 38;
    item.Eqt_IssuedShares = 5000000039;
    item.Eqt_NetAssetValue = 5000000040;
    item.Eqt_NetProfit = 5000000041;
    item.Eqt_EarningPerShare = 5000000042;
    item.Eqt_OutStandingShares = 5000000043;
    item.Eqt_NetAssetPerShare = 5000000044;
    item.Eqt_EYRatio = 45;
    // This value and the next differ by one, 46 and 47, which is enough to reveal the two
    // similarly named ratios being exchanged.
    item.Eqt_PERatio = 46;
    item.Eqt_PBRatio = 47;
    return item;
}

// Builds one batch item, used both for the success row and for the error row, where it must not
// appear in the text.
BatchBasic_SubSnapshotArrItem BatchItem() {
    BatchBasic_SubSnapshotArrItem item;
    item.Market = 1;
    item.StockCode = "00700";
    // The five prices are all different, so the expected text shows which member each key was
    // taken from.
    item.High = 355000;
    item.Open = 350000;
    item.LastClose = 348000;
    item.Low = 349000;
    item.CurPrice = 352000;
    item.Suspension = 1;
    item.TurnoverRate = 123;
    // Volume and Turnover both need more than 32 bits, while most of the other numbers are small.
    item.Volume = 12345678901;
    item.Turnover = 4321098765432;
    // Negative on purpose, since an amplitude handled as unsigned would not come out as "-5".
    item.Amplitude = -5;
    // Date, Time and ListTime are wide texts, unlike StockCode. The characters 年, 月 and 日 make the
    // conversion to UTF-8 visible, which digits alone would not.
    item.Date = L"2017年06月01日";
    item.Time = L"09:30:00";
    item.ListTime = L"2004-06-16";
    item.PriceSpread = 200;
    return item;
}

// Expected texts are compared as a whole, so key order, quoted numbers and nulls are part of the
// contract. On a nonzero ErrCode, Gear and Batch write only ErrCode, ErrDesc, Protocol and
// Version, while Ticker and Snapshot also write RetData. An empty list without an error is null in
// a body that is otherwise complete. A client can thus tell an empty result, which has RetData,
// from a Gear or Batch error, which has none.
const WriteCase kReplies[] = {
    {"Gear_levels",
     [] {
         // Both levels are expected in the order in which they were pushed, with the second
         // differing only in BuyVol and SellOrder.
         auto ret = GearReply(0);
         return WriteReply<CProtoGearPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":[)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"12000","SellOrder":"5","SellPrice":"352000","SellVol":"8000"},)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"5000000000","SellOrder":"2","SellPrice":"352000",)"
     R"("SellVol":"8000"}],)"
     R"("Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"Gear_no_level_is_null",
     [] {
         auto ret = GearReply(0);
         // Removes the levels but keeps the market and the stock code, so the body is still
         // written, with GearArr as null.
         ret.GearArr.clear();
         return WriteReply<CProtoGearPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":null,"Market":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"Gear_error_is_header_only",
     [] {
         // The record keeps both levels, the market and the stock code. Since none of them is in
         // the expected text, the error code must be what suppresses the body.
         auto ret = GearReply(407);
         ret.ErrDesc = "股票未订阅！";
         return WriteReply<CProtoGearPrice>(ret);
     },
     R"({"ErrCode":"407","ErrDesc":"股票未订阅！","Protocol":"1002","Version":"1"})"},
    {"Ticker_ticks",
     [] {
         auto ret = TickerReply();
         return WriteReply<CProtoTickerPrice>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1012","RetData":{"Market":"1","NextSequence":"-1","StockCode":"00700",)"
     R"("TickerArr":[)"
     R"({"Direction":"1","Price":"352000","Sequence":"123456","Time":"2017-06-01 09:30:00","Turnover":"35200000",)"
     R"("Volume":"100"}]},"Version":"1"})"},
    {"Ticker_error_keeps_body",
     [] {
         // Starts from a fresh record, so the body shows the defaults: "0" for Market and
         // NextSequence, an empty StockCode and a null TickerArr. The 402 does not remove RetData
         // for this codec.
         TickerPrice_Ret ret;
         ret.Protocol = 1012;
         ret.ErrCode = 402;
         ret.ErrDesc = "找不到股票！";
         return WriteReply<CProtoTickerPrice>(ret);
     },
     R"({"ErrCode":"402","ErrDesc":"找不到股票！","Protocol":"1012","RetData":{"Market":"0","NextSequence":"0",)"
     R"("StockCode":"","TickerArr":null},"Version":"1"})"},
    {"Snapshot_every_key",
     [] {
         Snapshot_Ret ret;
         ret.Protocol = 1015;
         // A single item is enough, because its 47 numbered values already cover each key of the
         // object.
         ret.SnapshotArr.push_back(FullSnapshotItem());
         return WriteReply<CProtoSnapshot>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1015","RetData":{"SnapshotArr":[{"CircularMarketVal":"5000000019",)"
     R"("Eqt_EYRatio":"45","Eqt_EarningPerShare":"5000000042","Eqt_IssuedShares":"5000000039",)"
     R"("Eqt_NetAssetPerShare":"5000000044","Eqt_NetAssetValue":"5000000040","Eqt_NetProfit":"5000000041",)"
     R"("Eqt_OutStandingShares":"5000000043","Eqt_PBRatio":"47","Eqt_PERatio":"46","Eqt_Valid":"38",)"
     R"("HighestPrice":"5000000014","LastClose":"5000000005","ListingDate":"5000000011","ListingStatus":"5000000010",)"
     R"("LotSize":"20","LowestPrice":"5000000015","MarketType":"3","NominalPrice":"5000000006",)"
     R"("OpenPrice":"5000000007",)"
     R"("PriceSpread":"22","RetErrCode":"17","StockCode":"s2","StockID":"5000000001","StockType":"4",)"
     R"("SuspendFlag":"5000000009","TotalMarketVal":"5000000018","Turnover":"5000000013","TurnoverRate":"16",)"
     R"("UpdateTime":"5000000008","UpdateTimeStr":"s21","Volume":"5000000012","Wrt_ConversionRatio":"25",)"
     R"("Wrt_Delta":"35","Wrt_EndTradeDateStr":"s28","Wrt_ImpliedVolatility":"36","Wrt_IssueVol":"5000000033",)"
     R"("Wrt_MaturityDateStr":"s27","Wrt_OwnerMarketType":"30","Wrt_OwnerStockCode":"s29","Wrt_Premium":"37",)"
     R"("Wrt_RecoveryPrice":"5000000031","Wrt_StreetRatio":"34","Wrt_StreetVol":"5000000032",)"
     R"("Wrt_StrikePrice":"5000000026","Wrt_Type":"24","Wrt_Valid":"23"}]},"Version":"1"})"},
    {"Snapshot_error_keeps_body",
     [] {
         Snapshot_Ret ret;
         ret.Protocol = 1015;
         // The body survives the error here as well, reduced to a null SnapshotArr.
         ret.ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         return WriteReply<CProtoSnapshot>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1015","RetData":{"SnapshotArr":null},"Version":"1"})"},
    {"Batch_item",
     [] {
         BatchBasic_Ret ret;
         ret.Protocol = 1023;
         ret.SubSnapshotArr.push_back(BatchItem());
         return WriteReply<CProtoBatchBasic>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1023","RetData":{"SubSnapshotArr":[{"Amplitude":"-5",)"
     R"("CurPrice":"352000","Date":"2017年06月01日",)"
     R"("High":"355000","LastClose":"348000","ListTime":"2004-06-16","Low":"349000","Market":"1","Open":"350000",)"
     R"("PriceSpread":"200",)"
     R"("StockCode":"00700","Suspension":"1","Time":"09:30:00","Turnover":"4321098765432","TurnoverRate":"123",)"
     R"("Volume":"12345678901"}]},"Version":"1"})"},
    {"Batch_no_item_is_null",
     [] {
         // The same reply without an item or an error: RetData remains and holds a null list.
         // Compare the row below, where the error removes RetData even though an item is present.
         BatchBasic_Ret ret;
         ret.Protocol = 1023;
         return WriteReply<CProtoBatchBasic>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1023","RetData":{"SubSnapshotArr":null},"Version":"1"})"},
    {"Batch_error_is_header_only",
     [] {
         BatchBasic_Ret ret;
         ret.Protocol = 1023;
         ret.ErrCode = 404;
         ret.ErrDesc = "参数错误！";
         // Added so that the missing RetData proves the item is dropped on an error. With an empty
         // list the row could not show that.
         ret.SubSnapshotArr.push_back(BatchItem());
         return WriteReply<CProtoBatchBasic>(ret);
     },
     R"({"ErrCode":"404","ErrDesc":"参数错误！","Protocol":"1023","Version":"1"})"},
};

// The last column shows what a failed read leaves behind, and the codecs differ. Gear discards a
// level with a bad value and keeps those before it. Ticker keeps the bad tick, filled up to the
// failing key: a numeric Sequence leaves Time, Price and Direction set, with Volume and Turnover
// at 0. Snapshot likewise keeps an item that lacks RetErrCode. A null list fails for Gear and
// Batch but reads as empty for Ticker, which also reads the body of an error reply and turns a
// null tick into an item at defaults.
const ReadCase kReplyReads[] = {
    {"Gear_reply_reads_back", ReadReply<CProtoGearPrice, GearPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1002","ErrCode":"0","ErrDesc":"","RetData":{"GearArr":[)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"12000","SellOrder":"5","SellPrice":"352000","SellVol":"8000"},)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"5000000000","SellOrder":"2","SellPrice":"352000",)"
     R"("SellVol":"8000"}],)"
     R"("Market":"1","StockCode":"00700"}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":[)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"12000","SellOrder":"5","SellPrice":"352000","SellVol":"8000"},)"
     R"({"BuyOrder":"3","BuyPrice":"351800","BuyVol":"5000000000","SellOrder":"2","SellPrice":"352000",)"
     R"("SellVol":"8000"}],)"
     R"("Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"Gear_reply_null_GearArr_fails", ReadReply<CProtoGearPrice, GearPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1002","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700","GearArr":null}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":null,"Market":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"Gear_reply_without_RetData_fails", ReadReply<CProtoGearPrice, GearPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1002","ErrCode":"0"})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":null,"Market":"0","StockCode":""},)"
     R"("Version":"1"})"},
    {"Gear_reply_bad_level_keeps_levels_before", ReadReply<CProtoGearPrice, GearPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1002","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700","GearArr":[)"
     R"({"BuyPrice":"1","BuyOrder":"2","BuyVol":"3","SellPrice":"4","SellOrder":"5","SellVol":"6"},)"
     R"({"BuyPrice":"1","BuyOrder":"2","BuyVol":3,"SellPrice":"4","SellOrder":"5","SellVol":"6"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1002","RetData":{"GearArr":[{"BuyOrder":"2","BuyPrice":"1",)"
     R"("BuyVol":"3",)"
     R"("SellOrder":"5","SellPrice":"4","SellVol":"6"}],"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"Ticker_error_reply_reads_body", ReadReply<CProtoTickerPrice, TickerPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1012","ErrCode":"402","ErrDesc":"e","RetData":{"Market":"1","StockCode":"00700",)"
     R"("TickerArr":null}})",
     true,
     R"({"ErrCode":"402","ErrDesc":"e","Protocol":"1012","RetData":{"Market":"1","NextSequence":"0",)"
     R"("StockCode":"00700",)"
     R"("TickerArr":null},"Version":"1"})"},
    {"Ticker_null_tick_is_an_item_at_defaults", ReadReply<CProtoTickerPrice, TickerPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1012","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700","NextSequence":"-1",)"
     R"("TickerArr":[{"Time":"t","Price":"1","Direction":"2","Sequence":"3","Volume":"4","Turnover":"5"},null]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1012","RetData":{"Market":"1","NextSequence":"-1","StockCode":"00700",)"
     R"("TickerArr":[{"Direction":"2","Price":"1","Sequence":"3","Time":"t","Turnover":"5","Volume":"4"},)"
     R"({"Direction":"0","Price":"0","Sequence":"0","Time":"","Turnover":"0","Volume":"0"}]},"Version":"1"})"},
    {"Ticker_number_tick_Sequence_fails", ReadReply<CProtoTickerPrice, TickerPrice_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1012","ErrCode":"0","RetData":{"Market":"1","StockCode":"00700",)"
     R"("TickerArr":[{"Time":"t","Price":"1","Direction":"2","Sequence":3,"Volume":"4","Turnover":"5"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1012","RetData":{"Market":"1","NextSequence":"0","StockCode":"00700",)"
     R"("TickerArr":[{"Direction":"2","Price":"1","Sequence":"0","Time":"t","Turnover":"0","Volume":"0"}]},)"
     R"("Version":"1"})"},
    {"Snapshot_required_keys_are_enough", ReadReply<CProtoSnapshot, Snapshot_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1015","ErrCode":"0","RetData":{"SnapshotArr":[{"StockID":"5000000001",)"
     R"("StockCode":"s2","MarketType":"3","StockType":"4","LastClose":"5000000005","NominalPrice":"5000000006",)"
     R"("OpenPrice":"5000000007","UpdateTime":"5000000008","SuspendFlag":"5000000009","ListingStatus":"5000000010",)"
     R"("ListingDate":"5000000011","Volume":"5000000012","Turnover":"5000000013","HighestPrice":"5000000014",)"
     R"("LowestPrice":"5000000015","TurnoverRate":"16","RetErrCode":"17"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1015","RetData":{"SnapshotArr":[{"CircularMarketVal":"0",)"
     R"("Eqt_EYRatio":"0","Eqt_EarningPerShare":"0","Eqt_IssuedShares":"0","Eqt_NetAssetPerShare":"0",)"
     R"("Eqt_NetAssetValue":"0","Eqt_NetProfit":"0","Eqt_OutStandingShares":"0","Eqt_PBRatio":"0","Eqt_PERatio":"0",)"
     R"("Eqt_Valid":"0","HighestPrice":"5000000014","LastClose":"5000000005","ListingDate":"5000000011",)"
     R"("ListingStatus":"5000000010","LotSize":"0","LowestPrice":"5000000015","MarketType":"3",)"
     R"("NominalPrice":"5000000006","OpenPrice":"5000000007","PriceSpread":"0","RetErrCode":"17","StockCode":"s2",)"
     R"("StockID":"5000000001","StockType":"4","SuspendFlag":"5000000009","TotalMarketVal":"0","Turnover":"5000000013",)"
     R"("TurnoverRate":"16","UpdateTime":"5000000008","UpdateTimeStr":"","Volume":"5000000012",)"
     R"("Wrt_ConversionRatio":"0","Wrt_Delta":"0","Wrt_EndTradeDateStr":"","Wrt_ImpliedVolatility":"0",)"
     R"("Wrt_IssueVol":"0","Wrt_MaturityDateStr":"","Wrt_OwnerMarketType":"0","Wrt_OwnerStockCode":"",)"
     R"("Wrt_Premium":"0",)"
     R"("Wrt_RecoveryPrice":"0","Wrt_StreetRatio":"0","Wrt_StreetVol":"0","Wrt_StrikePrice":"0","Wrt_Type":"0",)"
     R"("Wrt_Valid":"0"}]},"Version":"1"})"},
    {"Snapshot_without_RetErrCode_fails", ReadReply<CProtoSnapshot, Snapshot_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1015","ErrCode":"0","RetData":{"SnapshotArr":[{"StockID":"5000000001",)"
     R"("StockCode":"s2","MarketType":"3","StockType":"4","LastClose":"5000000005","NominalPrice":"5000000006",)"
     R"("OpenPrice":"5000000007","UpdateTime":"5000000008","SuspendFlag":"5000000009","ListingStatus":"5000000010",)"
     R"("ListingDate":"5000000011","Volume":"5000000012","Turnover":"5000000013","HighestPrice":"5000000014",)"
     R"("LowestPrice":"5000000015","TurnoverRate":"16"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1015","RetData":{"SnapshotArr":[{"CircularMarketVal":"0",)"
     R"("Eqt_EYRatio":"0","Eqt_EarningPerShare":"0","Eqt_IssuedShares":"0","Eqt_NetAssetPerShare":"0",)"
     R"("Eqt_NetAssetValue":"0","Eqt_NetProfit":"0","Eqt_OutStandingShares":"0","Eqt_PBRatio":"0","Eqt_PERatio":"0",)"
     R"("Eqt_Valid":"0","HighestPrice":"5000000014","LastClose":"5000000005","ListingDate":"5000000011",)"
     R"("ListingStatus":"5000000010","LotSize":"0","LowestPrice":"5000000015","MarketType":"3",)"
     R"("NominalPrice":"5000000006","OpenPrice":"5000000007","PriceSpread":"0","RetErrCode":"0","StockCode":"s2",)"
     R"("StockID":"5000000001","StockType":"4","SuspendFlag":"5000000009","TotalMarketVal":"0","Turnover":"5000000013",)"
     R"("TurnoverRate":"16","UpdateTime":"5000000008","UpdateTimeStr":"","Volume":"5000000012",)"
     R"("Wrt_ConversionRatio":"0","Wrt_Delta":"0","Wrt_EndTradeDateStr":"","Wrt_ImpliedVolatility":"0",)"
     R"("Wrt_IssueVol":"0","Wrt_MaturityDateStr":"","Wrt_OwnerMarketType":"0","Wrt_OwnerStockCode":"",)"
     R"("Wrt_Premium":"0",)"
     R"("Wrt_RecoveryPrice":"0","Wrt_StreetRatio":"0","Wrt_StreetVol":"0","Wrt_StrikePrice":"0","Wrt_Type":"0",)"
     R"("Wrt_Valid":"0"}]},"Version":"1"})"},
    {"Batch_reply_null_array_fails", ReadReply<CProtoBatchBasic, BatchBasic_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1023","ErrCode":"0","RetData":{"SubSnapshotArr":null}})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1023","RetData":{"SubSnapshotArr":null},"Version":"1"})"},
};

}  // namespace

// The prefix differs from those used for market information because both sets of rows extend the
// same CodecReadTest suite, and it lets a test filter select the price requests alone.
INSTANTIATE_TEST_SUITE_P(PriceRequests, CodecReadTest, ::testing::ValuesIn(kRequests), ReadCaseName);
// ValuesIn copies the rows out of the array, and a row added to kReplies becomes a test without
// any change here.
INSTANTIATE_TEST_SUITE_P(PriceReplies, CodecWriteTest, ::testing::ValuesIn(kReplies), WriteCaseName);
// Replies share CodecReadTest with the requests, since the reader in each row already selects the
// direction and the record type. Only the prefix has to differ from PriceRequests.
INSTANTIATE_TEST_SUITE_P(PriceReplyReads, CodecReadTest, ::testing::ValuesIn(kReplyReads), ReadCaseName);
