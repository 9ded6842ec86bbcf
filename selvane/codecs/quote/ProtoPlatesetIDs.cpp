/*
 * Describes the plate-set bodies as tables and binds them to a flat codec. The item table feeds an
 * array provider, the provider stands as one row of the reply body, and both bodies meet in the
 * layout that the constructor passes on with the caller's records.
 */
#include "selvane/codecs/quote/ProtoPlatesetIDs.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = PlatesetIDs_Req;
using Ret = PlatesetIDs_Ret;
using Item = PlatesetIDs_PlatesetIDsArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"PlateClass", &Req::PlateClass},
    {"Market", &Req::Market},
};

// StockID alone may be absent; an item that lacks one of the other three rows is not kept.
constexpr ProtoField<Item> kPlateItem[] = {
    {"Market", &Item::Market},
    {"StockCode", &Item::StockCode},
    {"StockName", &Item::StockName},
    {"StockID", &Item::StockID, kProtoOptional},
};

constexpr ProtoObjectArray<Ret, Item> kPlatesetIDsArr{&Ret::PlatesetIDsArr, kPlateItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"PlateClass", &Ret::PlateClass},
    {"Market", &Ret::Market},
    {"PlatesetIDsArr", kPlatesetIDsArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPlatesetIDs::CProtoPlatesetIDs(PlatesetIDs_Req* req, PlatesetIDs_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
