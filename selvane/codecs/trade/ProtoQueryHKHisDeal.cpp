/*
 * Describes the reply of HK history deals: a local table for one deal, an array descriptor built
 * on it, and a body table that nests the array beside EnvType and Cookie. The request table comes
 * from TradeQueryTables.h. The static helpers reuse the same key and descriptor, so they can
 * handle the array without a codec object.
 */
#include "selvane/codecs/trade/ProtoQueryHKHisDeal.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryHKHisDeal_Req;
using Ret = QueryHKHisDeal_Ret;
using Item = QueryHKHisDeal_HKDealArrItem;

constexpr ProtoField<Item> kHisDealItem[] = {
    {"OrderID", &Item::OrderID},
    {"DealID", &Item::DealID},
    {"OrderSide", &Item::OrderSide},
    {"StockCode", &Item::StockCode},
    {"StockName", &Item::StockName},
    {"Price", &Item::Price},
    {"Qty", &Item::Qty},
    {"Time", &Item::Time},
    {"ContraBrokerID", &Item::ContraBrokerID},
    {"ContraBrokerName", &Item::ContraBrokerName},
};

// One constant names the key for the body table and both array helpers, which keeps them from
// drifting apart.
constexpr char kItemArrKey[] = "HKDealArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKDealArr, kHisDealItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kHisDealListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKHisDeal::CProtoQueryHKHisDeal(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

// Passes on the result of ReadFlatArray unchanged.
bool CProtoQueryHKHisDeal::ParseHKDealArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryHKHisDeal::MakeHKDealArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryHKHisDeal::GetHKDealArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kHisDealItem, item, fields);
}
