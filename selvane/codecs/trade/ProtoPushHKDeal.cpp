/*
 * Maps the HK deal push to JSON keys through a reply table alone.
 */
#include "selvane/codecs/trade/ProtoPushHKDeal.h"

namespace {

using Ret = PushHKDeal_Ret;

// Apart from EnvType, these keys are those of kHisDealItem in ProtoQueryHKHisDeal.cpp; a deal
// field added to one table does not reach the other.
constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"OrderID", &Ret::OrderID},
    {"DealID", &Ret::DealID},
    {"OrderSide", &Ret::OrderSide},
    {"StockCode", &Ret::StockCode},
    {"StockName", &Ret::StockName},
    {"Price", &Ret::Price},
    {"Qty", &Ret::Qty},
    {"Time", &Ret::Time},
    {"ContraBrokerID", &Ret::ContraBrokerID},
    {"ContraBrokerName", &Ret::ContraBrokerName},
};

// The layout needs a request type, so ProtoHead fills it with an empty table.
constexpr ProtoFlatLayout<ProtoHead, Ret> kLayout{ProtoTable<ProtoHead>{}, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushHKDeal::CProtoPushHKDeal(ProtoHead* req, PushHKDeal_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
