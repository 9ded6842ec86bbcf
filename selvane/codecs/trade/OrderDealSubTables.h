#pragma once
// Layout of the order and deal subscription, shared by its HK (6100) and US (7100) protocols. Cookie is
// read first here, unlike in the other trade requests.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFlatCodec.h"

inline constexpr ProtoField<SubHKOrderDeal_Req> kSubOrderDealReqFields[] = {
    {"Cookie", &SubHKOrderDeal_Req::Cookie},
    {"EnvType", &SubHKOrderDeal_Req::EnvType},
    {"OrderID", &SubHKOrderDeal_Req::OrderID, kProtoOptional},
    {"SubOrder", &SubHKOrderDeal_Req::SubOrder},
    {"SubDeal", &SubHKOrderDeal_Req::SubDeal},
    {"FirstPush", &SubHKOrderDeal_Req::FirstPush},
};

inline constexpr ProtoField<SubHKOrderDeal_Ret> kSubOrderDealRetFields[] = {
    {"Cookie", &SubHKOrderDeal_Ret::Cookie},         {"EnvType", &SubHKOrderDeal_Ret::EnvType},
    {"OrderID", &SubHKOrderDeal_Ret::OrderID},       {"SubOrderSuc", &SubHKOrderDeal_Ret::SubOrderSuc},
    {"SubDealSuc", &SubHKOrderDeal_Ret::SubDealSuc},
};

inline constexpr ProtoFlatLayout<SubHKOrderDeal_Req, SubHKOrderDeal_Ret> kSubOrderDealLayout{
    kSubOrderDealReqFields, kSubOrderDealRetFields, ProtoRetBody::OnSuccess};
