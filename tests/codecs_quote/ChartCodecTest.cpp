// Intraday data, K-lines, history K-lines and K-lines at time points.
#include <set>
#include <utility>

#include "selvane/codecs/quote/ProtoHisKLPoints.h"
#include "selvane/codecs/quote/ProtoHistoryKL.h"
#include "selvane/codecs/quote/ProtoKLData.h"
#include "selvane/codecs/quote/ProtoRTData.h"
#include "support/CodecTestKit.h"

namespace {

// In these rows the read returns true even when a body member fails. Members are read in a fixed
// order up to the failure: that member is zeroed or emptied and later ones keep the prefill. In
// HistoryKL_failed_StockCode_leaves_the_rest, RehabType, KLType and Market turn from 9 to 1, 2 and
// 1, the numeric StockCode becomes "", and start_date stays "a". A missing optional key such as
// MaxKLNum is cleared and reading goes on. In StockArr a null element is dropped, and text in
// place of the array reads as empty, which is echoed as null.
const ReadCase kRequests[] = {
    {"RTData_full", ReadRequest<CProtoRTData, RTData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1010","ReqParam":{"Market":"1","StockCode":"00700"}})", true,
     R"({"Protocol":"1010","ReqParam":{"Market":"1","StockCode":"00700"},"Version":"1"})"},
    {"RTData_number_Market_stops", ReadRequest<CProtoRTData, RTData_Req>,
     R"({"Version":"1","Protocol":"1010","ReqParam":{"Market":"9","StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1010","ReqParam":{"Market":1,"StockCode":"00700"}})", true,
     R"({"Protocol":"1010","ReqParam":{"Market":"0","StockCode":"pre"},"Version":"1"})"},
    {"KLData_full_without_bound_on_Num", ReadRequest<CProtoKLData, KLData_Req>, nullptr,
     R"({"Version":"1","Protocol":"1011","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","Num":"5000",)"
     R"("StockCode":"00700"}})",
     true,
     R"({"Protocol":"1011","ReqParam":{"KLType":"2","Market":"1","Num":"5000","RehabType":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"KLData_without_RehabType_reads_nothing_else", ReadRequest<CProtoKLData, KLData_Req>,
     R"({"Version":"1","Protocol":"1011","ReqParam":{"RehabType":"9","KLType":"9","Market":"9","Num":"9",)"
     R"("StockCode":"pre"}})",
     R"({"Version":"1","Protocol":"1011","ReqParam":{"KLType":"2","Market":"1","Num":"10","StockCode":"00700"}})",
     true,
     R"({"Protocol":"1011","ReqParam":{"KLType":"9","Market":"9","Num":"9","RehabType":"0","StockCode":"pre"},)"
     R"("Version":"1"})"},
    {"HistoryKL_full", ReadRequest<CProtoHistoryKL, HistoryKL_Req>, nullptr,
     R"({"Version":"1","Protocol":"1024","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","StockCode":"00700",)"
     R"("start_date":"2017-01-01","end_date":"2017-06-30","MaxKLNum":"100","NeedKLData":"1,3"}})",
     true,
     R"({"Protocol":"1024","ReqParam":{"KLType":"2","Market":"1","MaxKLNum":"100","NeedKLData":"1,3","RehabType":"1",)"
     R"("StockCode":"00700","end_date":"2017-06-30","start_date":"2017-01-01"},"Version":"1"})"},
    {"HistoryKL_optional_keys_absent", ReadRequest<CProtoHistoryKL, HistoryKL_Req>,
     R"({"Version":"1","Protocol":"1024","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","StockCode":"00700",)"
     R"("start_date":"a","end_date":"b","MaxKLNum":"9","NeedKLData":"9"}})",
     R"({"Version":"1","Protocol":"1024","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","StockCode":"00700",)"
     R"("start_date":"2017-01-01","end_date":"2017-06-30"}})",
     true,
     R"({"Protocol":"1024","ReqParam":{"KLType":"2","Market":"1","MaxKLNum":"0","NeedKLData":"","RehabType":"1",)"
     R"("StockCode":"00700","end_date":"2017-06-30","start_date":"2017-01-01"},"Version":"1"})"},
    {"HistoryKL_failed_StockCode_leaves_the_rest", ReadRequest<CProtoHistoryKL, HistoryKL_Req>,
     R"({"Version":"1","Protocol":"1024","ReqParam":{"RehabType":"9","KLType":"9","Market":"9","StockCode":"pre",)"
     R"("start_date":"a","end_date":"b","MaxKLNum":"9","NeedKLData":"9"}})",
     R"({"Version":"1","Protocol":"1024","ReqParam":{"RehabType":"1","KLType":"2","Market":"1","StockCode":700,)"
     R"("start_date":"2017-01-01","end_date":"2017-06-30","MaxKLNum":"100","NeedKLData":"1,3"}})",
     true,
     R"({"Protocol":"1024","ReqParam":{"KLType":"2","Market":"1","MaxKLNum":"9","NeedKLData":"9","RehabType":"1",)"
     R"("StockCode":"","end_date":"b","start_date":"a"},"Version":"1"})"},
    {"HisKLPoints_full", ReadRequest<CProtoHisKLPoints, HisKLPoints_Req>, nullptr,
     R"({"Version":"1","Protocol":"1038","ReqParam":{"Cookie":"7","RehabType":"1","KLType":"2","MaxKLNum":"10",)"
     R"("NoDataMode":"1",)"
     R"("TimePoints":"2017-06-01,2017-06-02","NeedKLData":"2","StockArr":[{"Market":"1","StockCode":"00700"},null]}})",
     true,
     R"({"Protocol":"1038","ReqParam":{"Cookie":"7","KLType":"2","MaxKLNum":"10","NeedKLData":"2","NoDataMode":"1",)"
     R"("RehabType":"1",)"
     R"("StockArr":[{"Market":"1","StockCode":"00700"}],"TimePoints":"2017-06-01,2017-06-02"},"Version":"1"})"},
    {"HisKLPoints_without_Cookie", ReadRequest<CProtoHisKLPoints, HisKLPoints_Req>, nullptr,
     R"({"Version":"1","Protocol":"1038","ReqParam":{"RehabType":"1","KLType":"2","MaxKLNum":"10","NoDataMode":"1",)"
     R"("TimePoints":"2017-06-01","NeedKLData":"","StockArr":[{"Market":"1","StockCode":"00700"}]}})",
     true,
     R"({"Protocol":"1038","ReqParam":{"Cookie":"0","KLType":"2","MaxKLNum":"10","NeedKLData":"","NoDataMode":"1",)"
     R"("RehabType":"1",)"
     R"("StockArr":[{"Market":"1","StockCode":"00700"}],"TimePoints":"2017-06-01"},"Version":"1"})"},
    {"HisKLPoints_failed_member_leaves_StockArr", ReadRequest<CProtoHisKLPoints, HisKLPoints_Req>,
     R"({"Version":"1","Protocol":"1038","ReqParam":{"RehabType":"9","KLType":"9","MaxKLNum":"9","NoDataMode":"9",)"
     R"("TimePoints":"pre","NeedKLData":"pre","StockArr":[{"Market":"9","StockCode":"pre"}]}})",
     R"({"Version":"1","Protocol":"1038","ReqParam":{"RehabType":"1","KLType":"2","MaxKLNum":"10","NoDataMode":"1",)"
     R"("TimePoints":"2017-06-01","StockArr":[{"Market":"1","StockCode":"00700"}]}})",
     true,
     R"({"Protocol":"1038","ReqParam":{"Cookie":"0","KLType":"2","MaxKLNum":"10","NeedKLData":"","NoDataMode":"1",)"
     R"("RehabType":"1",)"
     R"("StockArr":[{"Market":"9","StockCode":"pre"}],"TimePoints":"2017-06-01"},"Version":"1"})"},
    {"HisKLPoints_text_StockArr_reads_empty", ReadRequest<CProtoHisKLPoints, HisKLPoints_Req>, nullptr,
     R"({"Version":"1","Protocol":"1038","ReqParam":{"Cookie":"7","RehabType":"1","KLType":"2","MaxKLNum":"10",)"
     R"("NoDataMode":"1",)"
     R"("TimePoints":"2017-06-01","NeedKLData":"","StockArr":"00700"}})",
     true,
     R"({"Protocol":"1038","ReqParam":{"Cookie":"7","KLType":"2","MaxKLNum":"10","NeedKLData":"","NoDataMode":"1",)"
     R"("RehabType":"1",)"
     R"("StockArr":null,"TimePoints":"2017-06-01"},"Version":"1"})"},
};

// ErrCode isn't set, and rows that leave it so expect "0" and a RetData body. Each row gets a new
// object and can change it freely.
RTData_Ret RTReply() {
    RTData_Ret ret;
    ret.Protocol = 1010;
    ret.Num = 1;
    ret.Market = 1;
    ret.StockCode = "00700";
    RTData_RTDataArrItem item;
    item.DataStatus = 1;
    // Wide text here, while StockCode is narrow; both are expected as plain JSON strings.
    item.Time = L"2017-06-01 09:31:00";
    item.OpenedMins = 1;
    item.CurPrice = 352000;
    item.LastClose = 348000;
    item.AvgPrice = 351000;
    // Above 4294967295, so a writer that went through 32 bits would change the digits.
    item.Volume = 5000000000;
    item.Turnover = 6000000000;
    ret.RTDataArr.push_back(item);
    return ret;
}

KLData_Ret KLReply() {
    KLData_Ret ret;
    ret.Protocol = 1011;
    ret.RehabType = 1;
    ret.KLType = 2;
    ret.Market = 1;
    ret.StockCode = "00700";
    KLData_KLDataArrItem item;
    item.DataStatus = 1;
    item.Time = L"2017-06-01";
    // The last digits run in the order of assignment, from 1 for Open to 8 for Turnover, with
    // small values for PERatio and TurnoverRate. Keys are sorted in the text, so the digits are
    // what ties a key to its member, and two swapped members would show.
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

// The last digits agree with the numbers used in the wanted sets: 3 picks Close, which holds
// 5000000003, and 8 picks Volume, which holds 5000000008. Keep them in step when changing either.
HistoryKL_HistoryKLArrItem HistoryItem() {
    HistoryKL_HistoryKLArrItem item;
    item.Time = L"2017-06-01";
    item.Open = 5000000002;
    item.Close = 5000000003;
    item.High = 5000000004;
    item.Low = 5000000005;
    item.PERatio = 6;
    item.TurnoverRate = 7;
    item.Volume = 5000000008;
    item.Turnover = 5000000009;
    // Negative, so the sign has to survive the write: the text expects "-10".
    item.ChangeRate = -10;
    return item;
}

HistoryKL_Ret HistoryReply() {
    HistoryKL_Ret ret;
    ret.Protocol = 1024;
    ret.RehabType = 1;
    ret.KLType = 2;
    ret.Market = 1;
    ret.StockCode = "00700";
    ret.start_date = "2017-01-01";
    ret.end_date = "2017-06-30";
    // Goes with a filled NextKLTime; the row that sets HasNext to 0 clears that too.
    ret.HasNext = 1;
    ret.NextKLTime = "2017-06-02 00:00:00";
    ret.MaxKLNum = 1;
    // This text is only echoed. The set given to SetNeedKLData decides which item fields are
    // written, so rows can pass {} or {8} and still expect "1,3" here.
    ret.NeedKLData = "1,3";
    ret.HistoryKLArr.push_back(HistoryItem());
    return ret;
}

// An empty set means every field. The set must be in the codec before WriteReply, which takes the
// codec by value and so works on a copy that carries the set along.
std::string WriteHistory(HistoryKL_Ret& ret, std::set<int> wanted) {
    CProtoHistoryKL codec;
    codec.SetNeedKLData(std::move(wanted));
    return WriteReply(ret, codec);
}

// One stock with a data point and one without, both listed in StockArr. The rows trim the results
// to show that StockArr is written independently of them.
HisKLPoints_Ret PointsReply() {
    HisKLPoints_Ret ret;
    ret.Protocol = 1038;
    ret.Cookie = 7;
    ret.HasNext = 1;
    ret.RehabType = 1;
    ret.KLType = 2;
    ret.MaxKLNum = 10;
    ret.NoDataMode = 0;
    ret.TimePoints = "2017-06-01";
    ret.NeedKLData = "2";
    HisKLPoints_StockArrItem stock;
    stock.Market = 1;
    stock.StockCode = "00700";
    ret.StockArr.push_back(stock);
    // push_back has copied the first stock, so the same object can be altered for the second.
    stock.StockCode = "00005";
    ret.StockArr.push_back(stock);
    HisKLPoints_StockHistoryKLArrItem found;
    found.Market = 1;
    found.StockCode = "00700";
    HisKLPoints_HistoryKLArrItem point;
    // TimePoint and Time hold the same date but are separate keys. With the set {2}, Time is left
    // out while TimePoint and DataValid are still written.
    point.TimePoint = L"2017-06-01";
    point.Time = L"2017-06-01";
    point.DataValid = 1;
    point.Open = 5000000002;
    point.Close = 5000000003;
    point.High = 5000000004;
    point.Low = 5000000005;
    point.PERatio = 6;
    point.TurnoverRate = 7;
    point.Volume = 5000000008;
    point.Turnover = 5000000009;
    point.ChangeRate = 10;
    found.HistoryKLArr.push_back(point);
    ret.StockHistoryKLArr.push_back(found);
    found.StockCode = "00005";
    // The object still holds the first stock's point, which the second would otherwise repeat. The
    // empty list is expected as null, not as [].
    found.HistoryKLArr.clear();
    ret.StockHistoryKLArr.push_back(found);
    return ret;
}

// Works like WriteHistory, but here the set filters the points nested inside each stock, while the
// members of the stock itself are written regardless.
std::string WritePoints(HisKLPoints_Ret& ret, std::set<int> wanted) {
    CProtoHisKLPoints codec;
    codec.SetNeedKLData(std::move(wanted));
    return WriteReply(ret, codec);
}

// Each lambda has no captures, so it converts to the plain function pointer in WriteCase, and the
// reply is built only when its test runs. The text is compared byte for byte: keys are sorted,
// numbers are quoted and an empty array is written as null.
const WriteCase kReplies[] = {
    {"RTData_items",
     [] {
         // A named object is needed because WriteReply takes a non-const reference, to which a
         // temporary can't bind.
         auto ret = RTReply();
         return WriteReply<CProtoRTData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1010","RetData":{"Market":"1","Num":"1",)"
     R"("RTDataArr":[{"AvgPrice":"351000",)"
     R"("CurPrice":"352000","DataStatus":"1","LastClose":"348000","OpenedMins":"1","Time":"2017-06-01 09:31:00",)"
     R"("Turnover":"6000000000","Volume":"5000000000"}],"StockCode":"00700"},"Version":"1"})"},
    {"RTData_no_item",
     [] {
         auto ret = RTReply();
         // Num is reset together with the array so that the two agree. ErrCode is still 0, so the
         // body is written, with RTDataArr as null.
         ret.Num = 0;
         ret.RTDataArr.clear();
         return WriteReply<CProtoRTData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1010","RetData":{"Market":"1","Num":"0","RTDataArr":null,)"
     R"("StockCode":"00700"},"Version":"1"})"},
    {"RTData_error_is_header_only",
     [] {
         auto ret = RTReply();
         // The body members remain filled, so it is the nonzero ErrCode that keeps RetData out.
         // The message is expected as raw UTF-8.
         ret.ErrCode = 502;
         ret.ErrDesc = "请求超时！";
         return WriteReply<CProtoRTData>(ret);
     },
     R"({"ErrCode":"502","ErrDesc":"请求超时！","Protocol":"1010","Version":"1"})"},
    {"KLData_items",
     [] {
         auto ret = KLReply();
         return WriteReply<CProtoKLData>(ret);
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1011","RetData":{"KLDataArr":[{"Close":"5000000002","DataStatus":"1",)"
     R"("High":"5000000003","Low":"5000000004","Open":"5000000001","PERatio":"5","Time":"2017-06-01",)"
     R"("Turnover":"5000000008",)"
     R"("TurnoverRate":"6","Volume":"5000000007"}],"KLType":"2","Market":"1","RehabType":"1","StockCode":"00700"},)"
     R"("Version":"1"})"},
    {"KLData_error_is_header_only",
     [] {
         auto ret = KLReply();
         ret.ErrCode = 400;
         ret.ErrDesc = "数据读取失败！";
         return WriteReply<CProtoKLData>(ret);
     },
     R"({"ErrCode":"400","ErrDesc":"数据读取失败！","Protocol":"1011","Version":"1"})"},
    {"HistoryKL_every_field",
     [] {
         auto ret = HistoryReply();
         // All ten item fields are expected although NeedKLData says "1,3", since the set is
         // empty.
         return WriteHistory(ret, {});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1024","RetData":{"HasNext":"1","HistoryKLArr":[{"ChangeRate":"-10",)"
     R"("Close":"5000000003","High":"5000000004","Low":"5000000005","Open":"5000000002","PERatio":"6",)"
     R"("Time":"2017-06-01",)"
     R"("Turnover":"5000000009","TurnoverRate":"7","Volume":"5000000008"}],"KLType":"2","Market":"1","MaxKLNum":"1",)"
     R"("NeedKLData":"1,3","NextKLTime":"2017-06-02 00:00:00","RehabType":"1","StockCode":"00700",)"
     R"("end_date":"2017-06-30",)"
     R"("start_date":"2017-01-01"},"Version":"1"})"},
    {"HistoryKL_error_is_header_only",
     [] {
         auto ret = HistoryReply();
         ret.ErrCode = 502;
         ret.ErrDesc = "请求超时！";
         // The empty set asks for every field, yet the error still leaves the header alone.
         return WriteHistory(ret, {});
     },
     R"({"ErrCode":"502","ErrDesc":"请求超时！","Protocol":"1024","Version":"1"})"},
    {"HistoryKL_wanted_Time_and_Close",
     [] {
         auto ret = HistoryReply();
         // 1 stands for Time and 3 for Close, so the item shrinks to these two keys. The members
         // around the array aren't filtered.
         return WriteHistory(ret, {1, 3});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1024","RetData":{"HasNext":"1","HistoryKLArr":[{"Close":"5000000003",)"
     R"("Time":"2017-06-01"}],"KLType":"2","Market":"1","MaxKLNum":"1","NeedKLData":"1,3",)"
     R"("NextKLTime":"2017-06-02 00:00:00",)"
     R"("RehabType":"1","StockCode":"00700","end_date":"2017-06-30","start_date":"2017-01-01"},"Version":"1"})"},
    {"HistoryKL_wanted_Volume_no_next",
     [] {
         auto ret = HistoryReply();
         ret.HasNext = 0;
         // The key stays in the text with an empty value; it isn't dropped.
         ret.NextKLTime.clear();
         // Only Volume is left in the item. Time isn't added on its own, unlike TimePoint in the
         // HisKLPoints rows.
         return WriteHistory(ret, {8});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1024","RetData":{"HasNext":"0",)"
     R"("HistoryKLArr":[{"Volume":"5000000008"}],)"
     R"("KLType":"2","Market":"1","MaxKLNum":"1","NeedKLData":"1,3","NextKLTime":"","RehabType":"1",)"
     R"("StockCode":"00700",)"
     R"("end_date":"2017-06-30","start_date":"2017-01-01"},"Version":"1"})"},
    {"HisKLPoints_wanted_Open",
     [] {
         auto ret = PointsReply();
         // 2 picks Open, so the point has DataValid, Open and TimePoint. The second stock keeps
         // its entry, with a null list.
         return WritePoints(ret, {2});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1038","RetData":{"Cookie":"7","HasNext":"1","KLType":"2",)"
     R"("MaxKLNum":"10",)"
     R"("NeedKLData":"2","NoDataMode":"0","RehabType":"1","StockArr":[{"Market":"1","StockCode":"00700"},)"
     R"({"Market":"1","StockCode":"00005"}],"StockHistoryKLArr":[{"HistoryKLArr":[{"DataValid":"1","Open":"5000000002",)"
     R"("TimePoint":"2017-06-01"}],"Market":"1","StockCode":"00700"},{"HistoryKLArr":null,"Market":"1",)"
     R"("StockCode":"00005"}],)"
     R"("TimePoints":"2017-06-01"},"Version":"1"})"},
    {"HisKLPoints_wanted_Time_and_Close",
     [] {
         auto ret = PointsReply();
         // Drops the result for 00005 only; StockArr is still expected to name both stocks.
         ret.StockHistoryKLArr.pop_back();
         return WritePoints(ret, {1, 3});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1038","RetData":{"Cookie":"7","HasNext":"1","KLType":"2",)"
     R"("MaxKLNum":"10",)"
     R"("NeedKLData":"2","NoDataMode":"0","RehabType":"1","StockArr":[{"Market":"1","StockCode":"00700"},)"
     R"({"Market":"1","StockCode":"00005"}],"StockHistoryKLArr":[{"HistoryKLArr":[{"Close":"5000000003",)"
     R"("DataValid":"1","Time":"2017-06-01","TimePoint":"2017-06-01"}],"Market":"1","StockCode":"00700"}],)"
     R"("TimePoints":"2017-06-01"},"Version":"1"})"},
    {"HisKLPoints_every_field",
     [] {
         auto ret = PointsReply();
         ret.StockHistoryKLArr.pop_back();
         // Twelve keys are expected in the point: the ten that the set filters, plus DataValid and
         // TimePoint.
         return WritePoints(ret, {});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1038","RetData":{"Cookie":"7","HasNext":"1","KLType":"2",)"
     R"("MaxKLNum":"10",)"
     R"("NeedKLData":"2","NoDataMode":"0","RehabType":"1","StockArr":[{"Market":"1","StockCode":"00700"},)"
     R"({"Market":"1","StockCode":"00005"}],"StockHistoryKLArr":[{"HistoryKLArr":[{"ChangeRate":"10",)"
     R"("Close":"5000000003",)"
     R"("DataValid":"1","High":"5000000004","Low":"5000000005","Open":"5000000002","PERatio":"6","Time":"2017-06-01",)"
     R"("TimePoint":"2017-06-01","Turnover":"5000000009","TurnoverRate":"7","Volume":"5000000008"}],"Market":"1",)"
     R"("StockCode":"00700"}],"TimePoints":"2017-06-01"},"Version":"1"})"},
    {"HisKLPoints_no_result_keeps_StockArr",
     [] {
         auto ret = PointsReply();
         // With no result at all the key stays, as null, and the rest of the body is written as
         // usual.
         ret.StockHistoryKLArr.clear();
         return WritePoints(ret, {});
     },
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1038","RetData":{"Cookie":"7","HasNext":"1","KLType":"2",)"
     R"("MaxKLNum":"10",)"
     R"("NeedKLData":"2","NoDataMode":"0","RehabType":"1","StockArr":[{"Market":"1","StockCode":"00700"},)"
     R"({"Market":"1","StockCode":"00005"}],"StockHistoryKLArr":null,"TimePoints":"2017-06-01"},"Version":"1"})"},
};

// ReadAndEcho takes the codec by reference and uses it for both the read and the write, so one set
// governs both directions. It must be set before the read, because it decides which item keys are
// required as well as which are written.
CodecOutcome ReadHistoryWanting(std::set<int> wanted, const char* json) {
    CProtoHistoryKL codec;
    codec.SetNeedKLData(std::move(wanted));
    return ReadAndEcho<CProtoHistoryKL, HistoryKL_Ret, false>(codec, nullptr, json);
}

// The two HistoryKL rows read the same text with different sets. With {8} an item holding only
// Volume is complete; with {} the absent fields make the read fail, and the echo shows the members
// outside the array filled and HistoryKLArr null. An error reply succeeds without RetData. The
// HisKLPoints row expects false although its head is complete, and the record stays at its
// defaults, with Protocol 0 and not 1038. The lambdas ignore their first parameter because these
// rows have no prefill.
const ReadCase kReplyReads[] = {
    {"RTData_reply_reads_back", ReadReply<CProtoRTData, RTData_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1010","ErrCode":"0","RetData":{"Num":"1","Market":"1","StockCode":"00700",)"
     R"("RTDataArr":[)"
     R"({"DataStatus":"1","Time":"09:31","OpenedMins":"1","CurPrice":"2","LastClose":"3","AvgPrice":"4","Volume":"5",)"
     R"("Turnover":"6"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1010","RetData":{"Market":"1","Num":"1","RTDataArr":[{"AvgPrice":"4",)"
     R"("CurPrice":"2","DataStatus":"1","LastClose":"3","OpenedMins":"1","Time":"09:31","Turnover":"6","Volume":"5"}],)"
     R"("StockCode":"00700"},"Version":"1"})"},
    {"KLData_error_reply_needs_no_body", ReadReply<CProtoKLData, KLData_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1011","ErrCode":"400","ErrDesc":"e"})", true,
     R"({"ErrCode":"400","ErrDesc":"e","Protocol":"1011","Version":"1"})"},
    {"HistoryKL_filtered_reply_with_the_same_set",
     [](const char*, const char* json) { return ReadHistoryWanting({8}, json); }, nullptr,
     R"({"Version":"1","Protocol":"1024","ErrCode":"0","RetData":{"RehabType":"1","KLType":"2","Market":"1",)"
     R"("StockCode":"00700",)"
     R"("start_date":"a","end_date":"b","HasNext":"0","NextKLTime":"","MaxKLNum":"1","NeedKLData":"8",)"
     R"("HistoryKLArr":[{"Volume":"5000000008"}]}})",
     true,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1024","RetData":{"HasNext":"0",)"
     R"("HistoryKLArr":[{"Volume":"5000000008"}],)"
     R"("KLType":"2","Market":"1","MaxKLNum":"1","NeedKLData":"8","NextKLTime":"","RehabType":"1","StockCode":"00700",)"
     R"("end_date":"b","start_date":"a"},"Version":"1"})"},
    {"HistoryKL_filtered_reply_with_every_field_fails",
     [](const char*, const char* json) { return ReadHistoryWanting({}, json); }, nullptr,
     R"({"Version":"1","Protocol":"1024","ErrCode":"0","RetData":{"RehabType":"1","KLType":"2","Market":"1",)"
     R"("StockCode":"00700",)"
     R"("start_date":"a","end_date":"b","HasNext":"0","NextKLTime":"","MaxKLNum":"1","NeedKLData":"8",)"
     R"("HistoryKLArr":[{"Volume":"5000000008"}]}})",
     false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"1024","RetData":{"HasNext":"0","HistoryKLArr":null,"KLType":"2",)"
     R"("Market":"1","MaxKLNum":"1","NeedKLData":"8","NextKLTime":"","RehabType":"1","StockCode":"00700",)"
     R"("end_date":"b",)"
     R"("start_date":"a"},"Version":"1"})"},
    {"HisKLPoints_reads_no_reply", ReadReply<CProtoHisKLPoints, HisKLPoints_Ret>, nullptr,
     R"({"Version":"1","Protocol":"1038","ErrCode":"1"})", false,
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"0","RetData":{"Cookie":"0","HasNext":"0","KLType":"0","MaxKLNum":"0",)"
     R"("NeedKLData":"","NoDataMode":"0","RehabType":"0","StockArr":null,"StockHistoryKLArr":null,"TimePoints":""},)"
     R"("Version":"1"})"},
};

}  // namespace

// The test bodies are in CodecCase.cpp, which has to be linked with these tables. Row names become
// test names unchanged, so each must be unique within its table and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ChartRequests, CodecReadTest, ::testing::ValuesIn(kRequests), ReadCaseName);
INSTANTIATE_TEST_SUITE_P(ChartReplies, CodecWriteTest, ::testing::ValuesIn(kReplies), WriteCaseName);
// CodecReadTest is instantiated a second time here, so the prefix must differ from ChartRequests.
INSTANTIATE_TEST_SUITE_P(ChartReplyReads, CodecReadTest, ::testing::ValuesIn(kReplyReads), ReadCaseName);
