/*
 * Describes the intraday message for a flat codec; the intraday push derives from this codec and
 * so uses the same layout. Minute rows feed kRTDataArr, which is the last row of the reply body.
 */
#include "selvane/codecs/quote/ProtoRTData.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = RTData_Req;
using Ret = RTData_Ret;
using Item = RTData_RTDataArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

// No row is optional: a minute is kept only when all eight read.
constexpr ProtoField<Item> kMinuteItem[] = {
    {"DataStatus", &Item::DataStatus}, {"Time", &Item::Time},           {"OpenedMins", &Item::OpenedMins},
    {"CurPrice", &Item::CurPrice},     {"LastClose", &Item::LastClose}, {"AvgPrice", &Item::AvgPrice},
    {"Volume", &Item::Volume},         {"Turnover", &Item::Turnover},
};

constexpr ProtoObjectArray<Ret, Item> kRTDataArr{&Ret::RTDataArr, kMinuteItem};

// Num is written from its own member, not from the size of the array, so a record with 3 items
// needs Num set to 3 by whoever fills it.
constexpr ProtoField<Ret> kRetBody[] = {
    {"Num", &Ret::Num},
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {"RTDataArr", kRTDataArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoRTData::CProtoRTData(RTData_Req* req, RTData_Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}
