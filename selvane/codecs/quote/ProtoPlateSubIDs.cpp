#include "selvane/codecs/quote/ProtoPlateSubIDs.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = PlateSubIDs_Req;
using Ret = PlateSubIDs_Ret;
using Item = StockList_BasicInfoArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

constexpr ProtoField<Item> kMarket[] = {{"Market", &Item::Market}};
// A flat codec keeps an item only when it reads whole, so where "Market" stands among the rows shows nowhere.
constexpr auto kStockItem = JoinProtoTables(kMarket, kListedStockFields);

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
