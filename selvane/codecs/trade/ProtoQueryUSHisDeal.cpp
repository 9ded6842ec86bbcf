/*
 * Joins the history-deal request table and the deal item table, both shared with other queries, to
 * the US reply and its own array key. The constructor gives the base codec the whole layout, while
 * the static functions handle the array alone through the same kItemArr, so both paths agree on
 * the items.
 */
#include "selvane/codecs/trade/ProtoQueryUSHisDeal.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryUSHisDeal_Req;
using Ret = QueryUSHisDeal_Ret;
using Item = QueryUSHisDeal_USDealArrItem;

constexpr char kItemArrKey[] = "USDealArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USDealArr, kTradeDealItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

// The shared tables fit because the US request and item names are aliases of HK structs.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kHisDealListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSHisDeal::CProtoQueryUSHisDeal(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSHisDeal::ParseUSDealArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryUSHisDeal::MakeUSDealArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryUSHisDeal::GetUSDealArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradeDealItemFields, item, fields);
}
