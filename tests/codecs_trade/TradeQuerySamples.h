/*
 * Supplies the trade codec tests with dumps of request records and with filled items, some of them
 * paired with the JSON text they must produce. A test puts an item into a reply, lets a codec
 * write it and compares the result with a text built around the matching constant. Item and
 * constant therefore have to change together. Everything is inline or a template, so several test
 * files can include it without duplicate definitions.
 */
#pragma once
// Request dumps and sample items shared by the HK and US query tests (the twins share these records).
#include <string>

#include "selvane/codecs/trade/HKQueryRecords.h"
#include "support/CodecTestKit.h"

inline std::string DumpRecord(const QueryHKAccInfo_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie).Text();
}

// Expected dumps are compared as whole strings, so adding or moving a member here changes every
// order request case. The dump order is fixed by this chain and says nothing about the order in
// which a codec reads the keys.
inline std::string DumpRecord(const QueryHKOrder_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("OrderID", r.OrderID)(
               "StatusFilterStr", r.StatusFilterStr)("StockCode", r.StockCode)("start_time", r.start_time)(
               "end_time", r.end_time)
        .Text();
}

// The ratio limits are texts, so an absent limit is dumped as empty and stays distinct from "0".
inline std::string DumpRecord(const QueryHKPosition_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("StockType", r.StockType)(
               "StockCode", r.StockCode)("PLRatioMin", r.PLRatioMin)("PLRatioMax", r.PLRatioMax)
        .Text();
}

inline std::string DumpRecord(const QueryHKDeal_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie).Text();
}

// The history requests take start_date and end_date where the order request has start_time and
// end_time.
inline std::string DumpRecord(const QueryHKHisOrder_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("StatusFilterStr", r.StatusFilterStr)(
               "StockCode", r.StockCode)("start_date", r.start_date)("end_date", r.end_date)
        .Text();
}

inline std::string DumpRecord(const QueryHKHisDeal_Req& r) {
    return DumpHead(r)("EnvType", r.EnvType)("Cookie", r.Cookie)("StockCode", r.StockCode)(
               "start_date", r.start_date)("end_date", r.end_date)
        .Text();
}

// Price and DealtAvgPrice, Qty and DealtQty, and the two times all differ, so a codec that swaps a
// pair of keys fails the comparison.
inline QueryHKOrder_HKOrderArrItem SampleOrder() {
    QueryHKOrder_HKOrderArrItem item;
    item.LocalID = 11;
    item.OrderID = 22;
    item.OrderType = 3;
    item.OrderSide = 1;
    item.Status = 2;
    item.StockCode = L"00700";
    item.StockName = L"腾讯控股";
    item.Price = 352400;
    item.Qty = 500;
    item.DealtQty = 100;
    item.DealtAvgPrice = 352200;
    item.SubmitedTime = 1500000000;
    item.UpdatedTime = 1500000060;
    item.ErrCode = 0;
    return item;
}

// SampleOrder as written: all 14 members, keys sorted, numbers quoted.
inline const char kSampleOrderText[] =
    R"({"DealtAvgPrice":"352200","DealtQty":"100","ErrCode":"0","LocalID":"11","OrderID":"22","OrderSide":"1",)"
    R"("OrderType":"3","Price":"352400","Qty":"500","Status":"2","StockCode":"00700","StockName":"腾讯控股",)"
    R"("SubmitedTime":"1500000000","UpdatedTime":"1500000060"})";

// The history order has no LocalID, DealtAvgPrice or ErrCode to fill.
inline QueryUSHisOrder_USOrderArrItem SampleUSHisOrder() {
    QueryUSHisOrder_USOrderArrItem item;
    item.OrderID = 31;
    item.OrderType = 1;
    item.OrderSide = 2;
    item.Status = 3;
    item.StockCode = L"AAPL";
    item.StockName = L"苹果";
    item.Price = 175250;
    item.Qty = 10;
    item.DealtQty = 10;
    item.SubmitedTime = 1600000000;
    item.UpdatedTime = 1600000100;
    return item;
}

// Copies the US sample into the base part, then replaces StockCode and adds ErrCode. The copy must
// come first, or it would overwrite the new StockCode.
inline QueryHKHisOrder_HKOrderArrItem SampleHKHisOrder() {
    QueryHKHisOrder_HKOrderArrItem item;
    static_cast<QueryUSHisOrder_USOrderArrItem&>(item) = SampleUSHisOrder();
    item.StockCode = L"00700";
    item.ErrCode = 9;
    return item;
}

// The eight members shared by today's deals, the US history deals and the US deal push.
inline QueryHKDeal_HKDealArrItem SampleDeal() {
    QueryHKDeal_HKDealArrItem item;
    item.OrderID = 22;
    item.DealID = 801;
    item.OrderSide = 1;
    item.StockCode = L"00700";
    item.StockName = L"腾讯控股";
    item.Price = 352200;
    item.Qty = 100;
    item.Time = 1500000030;
    return item;
}

inline const char kSampleDealText[] =
    R"({"DealID":"801","OrderID":"22","OrderSide":"1","Price":"352200","Qty":"100","StockCode":"00700",)"
    R"("StockName":"腾讯控股","Time":"1500000030"})";

// Extends SampleDeal with the counterparty, which only the HK history item has.
inline QueryHKHisDeal_HKDealArrItem SampleHisDeal() {
    QueryHKHisDeal_HKDealArrItem item;
    static_cast<QueryHKDeal_HKDealArrItem&>(item) = SampleDeal();
    item.ContraBrokerID = 6998;
    item.ContraBrokerName = L"中国投资";
    return item;
}

// The figures agree with each other: 400 * 61250 gives MarketVal 24500000, less the cost 400 *
// 65000 = 26000000 gives PLVal -1500000, and that is -5769 hundred-thousandths of the cost. The
// negative values also check that the sign survives.
inline QueryHKPosition_HKPositionArrItem SamplePosition() {
    QueryHKPosition_HKPositionArrItem item;
    item.StockCode = L"00005";
    item.StockName = L"汇丰控股";
    item.Qty = 400;
    item.CanSellQty = 400;
    item.NominalPrice = 61250;
    item.MarketVal = 24500000;
    item.CostPrice = 65000;
    item.CostPriceValid = 1;
    item.PLVal = -1500000;
    item.PLValValid = 1;
    item.PLRatio = -5769;
    item.PLRatioValid = 1;
    item.Today_PLVal = -20000;
    item.Today_BuyQty = 0;
    item.Today_BuyVal = 0;
    item.Today_SellQty = 100;
    item.Today_SellVal = 6125000;
    return item;
}

// SamplePosition as written, with 17 keys; zero members such as Today_BuyQty are present as "0".
inline const char kSamplePositionText[] =
    R"({"CanSellQty":"400","CostPrice":"65000","CostPriceValid":"1","MarketVal":"24500000",)"
    R"("NominalPrice":"61250","PLRatio":"-5769","PLRatioValid":"1","PLVal":"-1500000","PLValValid":"1",)"
    R"("Qty":"400","StockCode":"00005","StockName":"汇丰控股","Today_BuyQty":"0","Today_BuyVal":"0",)"
    R"("Today_PLVal":"-20000","Today_SellQty":"100","Today_SellVal":"6125000"})";

// A list reply record with its header and the two plain members set.
template <class Ret>
Ret ListReply(std::int32_t protocol, std::int64_t errCode = 0) {
    // The item array stays empty for the caller to fill. With the default errCode of 0 the list
    // codecs write a body.
    Ret ret;
    ret.Protocol = protocol;
    ret.ErrCode = errCode;
    ret.EnvType = 1;
    ret.Cookie = 42;
    return ret;
}
