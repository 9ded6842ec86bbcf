#include "selvane/codecs/quote/ProtoPlateSubIDs.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = PlateSubIDs_Req;
using Ret = PlateSubIDs_Ret;
using Item = StockList_BasicInfoArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

constexpr ProtoField<Item> kStockItem[] = {
    {"LotSize", &Item::LotSize},
    {"Market", &Item::Market},
    {"StockName", &Item::StockName},
    {"StockCode", &Item::StockCode},
    {"StockType", &Item::StockType},
    {"StockChildType", &Item::StockChildType, kProtoOptional},
    {"OwnerStockCode", &Item::OwnerStockCode, kProtoOptional},
    {"OwnerMarketType", &Item::OwnerMarketType, kProtoOptional},
};

constexpr ProtoObjectArray<Ret, Item> kPlateSubIDsArr{&Ret::PlateSubIDsArr, kStockItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {"PlateSubIDsArr", kPlateSubIDsArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPlateSubIDs::CProtoPlateSubIDs(PlateSubIDs_Req* req, PlateSubIDs_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
