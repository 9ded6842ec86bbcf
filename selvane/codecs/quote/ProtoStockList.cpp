#include "selvane/codecs/quote/ProtoStockList.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = StockList_Req;
using Ret = StockList_Ret;
using Item = StockList_BasicInfoArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockType", &Req::StockType},
};

constexpr ProtoField<Item> kStockItem[] = {
    {"StockID", &Item::StockID},
    {"LotSize", &Item::LotSize},
    {"StockName", &Item::StockName},
    {"StockCode", &Item::StockCode},
    {"StockType", &Item::StockType},
    {"StockChildType", &Item::StockChildType, kProtoOptional},
    {"OwnerStockCode", &Item::OwnerStockCode, kProtoOptional},
    {"OwnerMarketType", &Item::OwnerMarketType, kProtoOptional},
    {"ListTime", &Item::ListTime, kProtoOptional},
};

constexpr ProtoObjectArray<Ret, Item> kBasicInfoArr{&Ret::BasicInfoArr, kStockItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"BasicInfoArr", kBasicInfoArr},
};

constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

CProtoStockList::CProtoStockList(StockList_Req* req, StockList_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
