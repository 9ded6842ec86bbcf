/*
 * Joins the shared deal tables into the layout of today's HK deals. The whole reply and the static
 * array helpers go through the same key and array descriptor, so both give the same JSON.
 */
#include "selvane/codecs/trade/ProtoQueryHKDeal.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryHKDeal_Req;
using Ret = QueryHKDeal_Ret;
using Item = QueryHKDeal_HKDealArrItem;

constexpr char kItemArrKey[] = "HKDealArr";
// Ties the vector member to the table describing one element; the US deal query uses that table
// too.
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKDealArr, kTradeDealItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kDealListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKDeal::CProtoQueryHKDeal(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryHKDeal::ParseHKDealArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryHKDeal::MakeHKDealArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

// Binds one item through the table that the array uses.
void CProtoQueryHKDeal::GetHKDealArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradeDealItemFields, item, fields);
}
