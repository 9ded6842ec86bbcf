/*
 * Describes the order-book message as constant tables for CProtoFlatCodec: a plain request, and a
 * reply whose levels sit in one array.
 */
#include "selvane/codecs/quote/ProtoGearPrice.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = GearPrice_Req;
using Ret = GearPrice_Ret;
using Item = GearPrice_GearArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Num", &Req::Num},
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

// One item pairs the buy and the sell side of the same level. When one side has fewer levels, its
// members in the remaining items keep their initial 0.
constexpr ProtoField<Item> kGearItem[] = {
    {"BuyPrice", &Item::BuyPrice},   {"BuyOrder", &Item::BuyOrder},   {"BuyVol", &Item::BuyVol},
    {"SellPrice", &Item::SellPrice}, {"SellOrder", &Item::SellOrder}, {"SellVol", &Item::SellVol},
};

constexpr ProtoObjectArray<Ret, Item> kGearArr{&Ret::GearArr, kGearItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {"GearArr", kGearArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoGearPrice::CProtoGearPrice(GearPrice_Req* req, GearPrice_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
