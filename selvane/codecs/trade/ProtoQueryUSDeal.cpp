/*
 * Joins the deal tables shared with the HK query into the layout of today's US deals. What differs
 * from HK is the "USDealArr" key and the vector member behind it.
 */
#include "selvane/codecs/trade/ProtoQueryUSDeal.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryUSDeal_Req;
using Ret = QueryUSDeal_Ret;
using Item = QueryUSDeal_USDealArrItem;

constexpr char kItemArrKey[] = "USDealArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USDealArr, kTradeDealItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kDealListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSDeal::CProtoQueryUSDeal(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSDeal::ParseUSDealArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

// Uses the key and descriptor of the reply body, so the array has the same form as in a full
// reply.
bool CProtoQueryUSDeal::MakeUSDealArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

// A change to kTradeDealItemFields affects the HK deals as well.
void CProtoQueryUSDeal::GetUSDealArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradeDealItemFields, item, fields);
}
