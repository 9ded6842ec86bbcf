/*
 * Maps the US order push to JSON keys through a reply table, with an empty request table. The
 * record type is an alias of the HK one, so it still has the order's ErrCode member; no entry here
 * binds it, and its value must not be taken for one sent by the host.
 */
#include "selvane/codecs/trade/ProtoPushUSOrder.h"

namespace {

using Ret = PushUSOrder_Ret;

// Every member but LocalID and ErrCode.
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
    {"StockCode", &Ret::StockCode},
    {"StockName", &Ret::StockName},
};

constexpr ProtoFlatLayout<ProtoHead, Ret> kLayout{ProtoTable<ProtoHead>{}, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushUSOrder::CProtoPushUSOrder(ProtoHead* req, PushUSOrder_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
