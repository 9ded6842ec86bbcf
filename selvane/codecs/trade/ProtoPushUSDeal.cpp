/*
 * Maps the US deal push to JSON keys through a reply table alone; the request table is empty.
 */
#include "selvane/codecs/trade/ProtoPushUSDeal.h"

namespace {

using Ret = PushUSDeal_Ret;

// Unlike the HK deal push, this table has no ContraBrokerID or ContraBrokerName entry.
constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},     {"OrderID", &Ret::OrderID},
    {"DealID", &Ret::DealID},       {"OrderSide", &Ret::OrderSide},
    {"StockCode", &Ret::StockCode}, {"StockName", &Ret::StockName},
    {"Price", &Ret::Price},         {"Qty", &Ret::Qty},
    {"Time", &Ret::Time},
};

constexpr ProtoFlatLayout<ProtoHead, Ret> kLayout{ProtoTable<ProtoHead>{}, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushUSDeal::CProtoPushUSDeal(ProtoHead* req, PushUSDeal_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
