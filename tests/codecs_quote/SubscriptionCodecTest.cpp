// Subscribe, unsubscribe, the subscription list and push registration.
#include "selvane/codecs/quote/ProtoPushStockData.h"
#include "selvane/codecs/quote/ProtoQueryStockSub.h"
#include "selvane/codecs/quote/ProtoStockSub.h"
#include "selvane/codecs/quote/ProtoStockUnSub.h"
#include "support/CodecTestKit.h"

namespace {

// Runs the subscription codecs in both directions: requests and replies are parsed from JSON, and
// filled reply structs are written to it. A read row names its codec, an optional JSON text read
// beforehand into the same struct, the text under test, the expected result and the fields left
// afterwards. That earlier text, with values such as 9 and "pre", shows which fields a stopped
// read has not touched. For example, a bare number in StockSubType turns it into "0", while Market
// stays "9" and StockCode "pre". Write rows build a struct, call the writer and compare whole
// strings.
const ReadCase kRequests[] = {
    {"StockSub_full", ReadRequest<CProtoStockSub, StockSub_Req>, nullptr,
     R"({"Version":"1","Protocol":"1005","ReqParam":{"StockSubType":"1","Market":"1","StockCode":"00700"}})",
     true,
     R"({"Protocol":"1005","ReqParam":{"Market":"1","StockCode":"00700","StockSubType":"1"},"Version":"1"})"},
    {"StockSub_number_kind_stops", ReadRequest<CProtoStockSub, StockSub_Req>,
     R"({"Version":"1","Protocol":"1005","ReqParam":{"StockSubType":"9","Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1005","ReqParam":{"StockSubType":1,"Market":"1","StockCode":"00700"}})",
     true,
     R"({"Protocol":"1005","ReqParam":{"Market":"9","StockCode":"pre","StockSubType":"0"},"Version":"1"})"},
    {"StockUnSub_full", ReadRequest<CProtoStockUnSub, StockUnSub_Req>, nullptr,
     R"({"Version":"1","Protocol":"1006","ReqParam":{"StockSubType":"14","Market":"2","StockCode":"AAPL"}})",
     true,
     R"({"Protocol":"1006","ReqParam":{"Market":"2","StockCode":"AAPL","StockSubType":"14"},"Version":"1"})"},
    {"StockUnSub_missing_kind_stops", ReadRequest<CProtoStockUnSub, StockUnSub_Req>,
     R"({"Version":"1","Protocol":"1006","ReqParam":{"StockSubType":"9","Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1006","ReqParam":{"Market":"2","StockCode":"AAPL"}})", true,
     R"({"Protocol":"1006","ReqParam":{"Market":"9","StockCode":"pre","StockSubType":"0"},"Version":"1"})"},
    {"QueryStockSub_all", ReadRequest<CProtoQueryStockSub, QueryStockSub_Req>, nullptr,
     R"({"Version":"1","Protocol":"1007","ReqParam":{"QueryAllSocket":"1"}})", true,
     R"({"Protocol":"1007","ReqParam":{"QueryAllSocket":"1"},"Version":"1"})"},
    {"QueryStockSub_empty_body", ReadRequest<CProtoQueryStockSub, QueryStockSub_Req>,
     R"({"Version":"1","Protocol":"1007","ReqParam":{"QueryAllSocket":"1"}})",
     R"({"Version":"1","Protocol":"1007","ReqParam":{}})", true,
     R"({"Protocol":"1007","ReqParam":{"QueryAllSocket":"0"},"Version":"1"})"},
    {"QueryStockSub_number_is_own_connection", ReadRequest<CProtoQueryStockSub, QueryStockSub_Req>,
     R"({"Version":"1","Protocol":"1007","ReqParam":{"QueryAllSocket":"1"}})",
     R"({"Version":"1","Protocol":"1007","ReqParam":{"QueryAllSocket":1}})", true,
     R"({"Protocol":"1007","ReqParam":{"QueryAllSocket":"0"},"Version":"1"})"},
    {"PushStockData_full", ReadRequest<CProtoPushStockData, PushStockData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":"2","Market":"1","UnPush":"1",)"
     R"("StockCode":"00700"}})",
     true,
     R"({"Protocol":"1008","ReqParam":{"Market":"1","StockCode":"00700","StockPushType":"2","UnPush":"1"},)"
     R"("Version":"1"})"},
    {"PushStockData_without_UnPush", ReadRequest<CProtoPushStockData, PushStockData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":"2","Market":"1","StockCode":"00700"}})",
     true,
     R"({"Protocol":"1008","ReqParam":{"Market":"1","StockCode":"00700","StockPushType":"2","UnPush":"0"},)"
     R"("Version":"1"})"},
    {"PushStockData_number_UnPush_is_skipped", ReadRequest<CProtoPushStockData, PushStockData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":"2","Market":"1","UnPush":1,"StockCode":"00700"}})",
     true,
     R"({"Protocol":"1008","ReqParam":{"Market":"1","StockCode":"00700","StockPushType":"2","UnPush":"0"},)"
     R"("Version":"1"})"},
    {"PushStockData_number_Market_stops", ReadRequest<CProtoPushStockData, PushStockData_Req>,
     R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":"9","Market":"9","UnPush":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1008","ReqParam":{"StockPushType":"2","Market":1,"UnPush":"1","StockCode":"00700"}})",
     true,
     R"({"Protocol":"1008","ReqParam":{"Market":"0","StockCode":"pre","StockPushType":"2","UnPush":"9"},)"
     R"("Version":"1"})"},
};

// Works for both the subscribe and the unsubscribe reply because the two structs share these field
// names; only the protocol number and error code vary. The body fields are filled even when
// errCode is not zero, so an error row can prove that the writer drops them.
template <class Ret>
Ret SubReply(int protocol, std::int64_t errCode) {
    Ret ret;
    ret.Protocol = protocol;
    ret.ErrCode = errCode;
    ret.StockSubType = 4;
    ret.Market = 1;
    ret.StockCode = "00700";
    return ret;
}

// Returns two entries, which lets the rows check the order of the array and the conversion of
// non-ASCII codes.
QueryStockSub_Ret ListReply() {
    QueryStockSub_Ret ret;
    ret.Protocol = 1007;
    QueryStockSub_SubInfoArrItem item;
    item.StockSubType = 1;
    item.Market = 1;
    // StockCode is a wide string in this item, whereas the subscribe and unsubscribe replies hold
    // a narrow one.
    item.StockCode = L"00700";
    ret.SubInfoArr.push_back(item);
    // The same item is reused for the second entry. push_back has already stored a copy, so the
    // first entry keeps 1, 1 and "00700".
    item.StockSubType = 14;
    item.Market = 3;
    // The escapes spell 代码, the text expected in the JSON. Written this way, the wide literal
    // doesn't depend on how the compiler decodes the source file.
    item.StockCode = L"\u4EE3\u7801";
    ret.SubInfoArr.push_back(item);
    return ret;
}

// ErrCode decides the shape of a reply. With 0 the text has a RetData object; with 406 or 502 it
// ends after the header fields, and neither a null nor an empty RetData appears.
const WriteCase kReplies[] = {
    {"StockSub_echo",
     [] {
         auto ret = SubReply<StockSub_Ret>(1005, 0);
         return WriteReply<CProtoStockSub>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1005","RetData":{"Market":"1","StockCode":"00700",)"
     R"("StockSubType":"4"},"Version":"1"})"},
    {"StockSub_error_is_header_only",
     [] {
         auto ret = SubReply<StockSub_Ret>(1005, 406);
         ret.ErrDesc = "订阅失败";
         return WriteReply<CProtoStockSub>(ret);
     },
     R"({"ErrCode":"406","ErrDesc":"订阅失败","Protocol":"1005","Version":"1"})"},
    {"StockUnSub_echo",
     [] {
         auto ret = SubReply<StockUnSub_Ret>(1006, 0);
         return WriteReply<CProtoStockUnSub>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1006","RetData":{"Market":"1","StockCode":"00700",)"
     R"("StockSubType":"4"},"Version":"1"})"},
    {"QueryStockSub_items",
     [] {
         auto ret = ListReply();
         return WriteReply<CProtoQueryStockSub>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1007","RetData":{"SubInfoArr":[{"Market":"1","StockCode":"00700",)"
     R"("StockSubType":"1"},)"
     R"({"Market":"3","StockCode":"代码","StockSubType":"14"}]},"Version":"1"})"},
    {"QueryStockSub_no_item",
     [] {
         // An empty list counts as success: RetData is present and SubInfoArr is null, unlike the
         // error row, where RetData is missing altogether.
         QueryStockSub_Ret ret;
         ret.Protocol = 1007;
         return WriteReply<CProtoQueryStockSub>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1007","RetData":{"SubInfoArr":null},"Version":"1"})"},
    {"QueryStockSub_error_is_header_only",
     [] {
         // Starts from a reply with two entries, so the header-only result comes from the error
         // code and not from a lack of data.
         auto ret = ListReply();
         ret.ErrCode = 502;
         ret.ErrDesc = "请求超时！";
         return WriteReply<CProtoQueryStockSub>(ret);
     },
     R"({"ErrCode":"502","ErrDesc":"请求超时！","Protocol":"1007","Version":"1"})"},
    {"PushStockData_echo",
     [] {
         // The echo repeats the push type, market and code. UnPush, which the request can carry,
         // has no place in the expected reply.
         PushStockData_Ret ret;
         ret.Protocol = 1008;
         ret.StockPushType = 2;
         ret.Market = 2;
         ret.StockCode = "AAPL";
         return WriteReply<CProtoPushStockData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1008","RetData":{"Market":"2","StockCode":"AAPL",)"
     R"("StockPushType":"2"},"Version":"1"})"},
};

// Replies are read more strictly than requests: a missing SubInfoArr or StockCode makes the read
// return false, whereas a request lacking StockSubType still returns true. Fields read before the
// failure keep their values, so the StockSub row ends with StockSubType "1", Market "1" and an
// empty code. A null element inside SubInfoArr is skipped without failing, which leaves one entry
// from an input of two. ErrDesc may be absent and then stays empty.
const ReadCase kReplyReads[] = {
    {"QueryStockSub_reply_reads_wide_codes", ReadReply<CProtoQueryStockSub, QueryStockSub_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1007","ErrCode":"0","RetData":{"SubInfoArr":[null,)"
     R"({"StockSubType":"14","Market":"3","StockCode":"代码"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1007","RetData":{"SubInfoArr":[{"Market":"3","StockCode":"代码",)"
     R"("StockSubType":"14"}]},"Version":"1"})"},
    {"QueryStockSub_reply_without_array_fails", ReadReply<CProtoQueryStockSub, QueryStockSub_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1007","ErrCode":"0","RetData":{}})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1007","RetData":{"SubInfoArr":null},"Version":"1"})"},
    {"StockSub_reply_missing_code_fails", ReadReply<CProtoStockSub, StockSub_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1005","ErrCode":"0","RetData":{"StockSubType":"1","Market":"1"}})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1005","RetData":{"Market":"1","StockCode":"","StockSubType":"1"},)"
     R"("Version":"1"})"},
};

}  // namespace

// The request rows also pin which fields are optional. In PushStockData, UnPush may be missing or
// a bare number and StockCode is still read; a bare number in Market stops the read, leaving
// StockPushType at the new "2", Market at "0", and UnPush and StockCode at their earlier values.
// QueryAllSocket falls back from "1" to "0" when it is absent or a bare number, so an old value
// doesn't survive.
INSTANTIATE_TEST_SUITE_P(SubscriptionRequests, CodecReadTest, ::testing::ValuesIn(kRequests), ReadCaseName);
INSTANTIATE_TEST_SUITE_P(SubscriptionReplies, CodecWriteTest, ::testing::ValuesIn(kReplies), WriteCaseName);
// CodecReadTest is instantiated twice in this file, so the two prefixes must differ to keep the
// test names apart.
INSTANTIATE_TEST_SUITE_P(SubscriptionReplyReads, CodecReadTest, ::testing::ValuesIn(kReplyReads),
                         ReadCaseName);
