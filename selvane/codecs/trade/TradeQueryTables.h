/*
 * Supplies the request half of the query layouts; a list codec adds its own reply table, while the
 * account query is laid out here in full. The US codecs can use the HK tables because their
 * request types are aliases of the HK structs. Cookie is required in each request, and the filters
 * are optional.
 */
#pragma once
// Request tables of the trade queries, one per HK and US pair, and the account query's layout, which the
// HK and US account queries share. EnvType is required only in the account and position queries.
#include "selvane/codecs/trade/HKQueryRecords.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFlatCodec.h"

// Has the same two keys as the deal list request, but here EnvType must be present.
inline constexpr ProtoField<QueryHKAccInfo_Req> kAccInfoReqFields[] = {
    {"EnvType", &QueryHKAccInfo_Req::EnvType},
    {"Cookie", &QueryHKAccInfo_Req::Cookie},
};

// No entry is optional, and the layout below keeps the body on errors too, so a failed account
// query still carries these twelve members.
inline constexpr ProtoField<QueryHKAccInfo_Ret> kAccInfoRetFields[] = {
    {"EnvType", &QueryHKAccInfo_Ret::EnvType}, {"Cookie", &QueryHKAccInfo_Ret::Cookie},
    {"Power", &QueryHKAccInfo_Ret::Power},     {"ZCJZ", &QueryHKAccInfo_Ret::ZCJZ},
    {"ZQSZ", &QueryHKAccInfo_Ret::ZQSZ},       {"XJJY", &QueryHKAccInfo_Ret::XJJY},
    {"KQXJ", &QueryHKAccInfo_Ret::KQXJ},       {"DJZJ", &QueryHKAccInfo_Ret::DJZJ},
    {"ZSJE", &QueryHKAccInfo_Ret::ZSJE},       {"ZGJDE", &QueryHKAccInfo_Ret::ZGJDE},
    {"YYJDE", &QueryHKAccInfo_Ret::YYJDE},     {"GPBZJ", &QueryHKAccInfo_Ret::GPBZJ},
};

// The account reply carries its body whatever its ErrCode.
inline constexpr ProtoFlatLayout<QueryHKAccInfo_Req, QueryHKAccInfo_Ret> kAccInfoLayout{
    kAccInfoReqFields, kAccInfoRetFields, ProtoRetBody::Always};

// The range keys are start_time and end_time, while the history tables use start_date and
// end_date, so the tables cannot stand in for each other. This is also the one list request that
// can filter by OrderID.
inline constexpr ProtoField<QueryHKOrder_Req> kOrderListReqFields[] = {
    {"EnvType", &QueryHKOrder_Req::EnvType, kProtoOptional},
    {"Cookie", &QueryHKOrder_Req::Cookie},
    {"OrderID", &QueryHKOrder_Req::OrderID, kProtoOptional},
    {"StatusFilterStr", &QueryHKOrder_Req::StatusFilterStr, kProtoOptional},
    {"StockCode", &QueryHKOrder_Req::StockCode, kProtoOptional},
    {"start_time", &QueryHKOrder_Req::start_time, kProtoOptional},
    {"end_time", &QueryHKOrder_Req::end_time, kProtoOptional},
};

// The two PLRatio bounds are separate optional entries, so a request may give only a lower or only
// an upper one.
inline constexpr ProtoField<QueryHKPosition_Req> kPositionListReqFields[] = {
    {"EnvType", &QueryHKPosition_Req::EnvType},
    {"Cookie", &QueryHKPosition_Req::Cookie},
    {"StockType", &QueryHKPosition_Req::StockType, kProtoOptional},
    {"StockCode", &QueryHKPosition_Req::StockCode, kProtoOptional},
    {"PLRatioMin", &QueryHKPosition_Req::PLRatioMin, kProtoOptional},
    {"PLRatioMax", &QueryHKPosition_Req::PLRatioMax, kProtoOptional},
};

// Offers no filter beyond the optional EnvType.
inline constexpr ProtoField<QueryHKDeal_Req> kDealListReqFields[] = {
    {"EnvType", &QueryHKDeal_Req::EnvType, kProtoOptional},
    {"Cookie", &QueryHKDeal_Req::Cookie},
};

// Differs from the history deal request by one entry, StatusFilterStr, since a deal record has no
// status to filter on.
inline constexpr ProtoField<QueryHKHisOrder_Req> kHisOrderListReqFields[] = {
    {"EnvType", &QueryHKHisOrder_Req::EnvType, kProtoOptional},
    {"Cookie", &QueryHKHisOrder_Req::Cookie},
    {"StatusFilterStr", &QueryHKHisOrder_Req::StatusFilterStr, kProtoOptional},
    {"StockCode", &QueryHKHisOrder_Req::StockCode, kProtoOptional},
    {"start_date", &QueryHKHisOrder_Req::start_date, kProtoOptional},
    {"end_date", &QueryHKHisOrder_Req::end_date, kProtoOptional},
};

// Bound to its own request struct, so it stays apart from the history order table despite the
// shared keys.
inline constexpr ProtoField<QueryHKHisDeal_Req> kHisDealListReqFields[] = {
    {"EnvType", &QueryHKHisDeal_Req::EnvType, kProtoOptional},
    {"Cookie", &QueryHKHisDeal_Req::Cookie},
    {"StockCode", &QueryHKHisDeal_Req::StockCode, kProtoOptional},
    {"start_date", &QueryHKHisDeal_Req::start_date, kProtoOptional},
    {"end_date", &QueryHKHisDeal_Req::end_date, kProtoOptional},
};
