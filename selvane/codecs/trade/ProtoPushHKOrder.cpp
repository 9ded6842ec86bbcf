/*
 * Maps the HK order push to JSON keys through a reply table, with an empty table for the request
 * side. The ErrCode entry depends on the using-declaration in PushHKOrder_Ret: without it the name
 * would be ambiguous between the two bases and the table would not compile.
 */
#include "selvane/codecs/trade/ProtoPushHKOrder.h"

namespace {

using Ret = PushHKOrder_Ret;

// Every member but LocalID.
constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"OrderID", &Ret::OrderID},
    {"OrderType", &Ret::OrderType},
    {"OrderSide", &Ret::OrderSide},
    {"Status", &Ret::Status},
    {"Price", &Ret::Price},
    {"Qty", &Ret::Qty},
    {"DealtQty", &Ret::DealtQty},
    {"DealtAvgPrice", &Ret::DealtAvgPrice},
    {"SubmitedTime", &Ret::SubmitedTime},
    {"UpdatedTime", &Ret::UpdatedTime},
    {"ErrCode", &Ret::ErrCode},
    {"StockCode", &Ret::StockCode},
    {"StockName", &Ret::StockName},
};

constexpr ProtoFlatLayout<ProtoHead, Ret> kLayout{ProtoTable<ProtoHead>{}, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushHKOrder::CProtoPushHKOrder(ProtoHead* req, PushHKOrder_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
