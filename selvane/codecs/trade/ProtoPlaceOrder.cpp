/*
 * Maps the place-order records to their JSON keys with one table for each direction, joined in a
 * layout that the constructor passes to the flat codec base. The HK and US messages share these
 * tables, so a change here affects both.
 */
#include "selvane/codecs/trade/ProtoPlaceOrder.h"

namespace {

using Req = PlaceOrder_Req;
using Ret = PlaceOrder_Ret;

constexpr ProtoField<Req> kReqBody[] = {
    {"EnvType", &Req::EnvType},     {"Cookie", &Req::Cookie},
    {"OrderSide", &Req::OrderSide}, {"OrderType", &Req::OrderType},
    {"Price", &Req::Price},         {"Qty", &Req::Qty},
    {"StockCode", &Req::StockCode}, {"PriceMode", &Req::PriceMode, kProtoOptional},
};

// Repeats the fields of the request except PriceMode, and adds the ids, the status and the dealt
// figures. Only OrderID is marked optional, while LocalID is not.
constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {"LocalID", &Ret::LocalID},
    {"SvrResult", &Ret::SvrResult},
    {"OrderID", &Ret::OrderID, kProtoOptional},
    {"OrderType", &Ret::OrderType},
    {"OrderSide", &Ret::OrderSide},
    {"Status", &Ret::Status},
    {"StockCode", &Ret::StockCode},
    {"StockName", &Ret::StockName},
    {"Price", &Ret::Price},
    {"Qty", &Ret::Qty},
    {"DealtQty", &Ret::DealtQty},
    {"DealtAvgPrice", &Ret::DealtAvgPrice},
    {"SubmitedTime", &Ret::SubmitedTime},
    {"UpdatedTime", &Ret::UpdatedTime},
    {"ErrCode", &Ret::ErrCode},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::Always};

}  // namespace

CProtoPlaceOrder::CProtoPlaceOrder(PlaceOrder_Req* req, PlaceOrder_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
