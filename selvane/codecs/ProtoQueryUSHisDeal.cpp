/*
 * Describes the deal list's request and reply in constant tables that drive the flat codec, and
 * lets the array alone be read, written or bound by item through those same tables.
 */
#include "selvane/codecs/ProtoQueryUSHisDeal.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/TradeItemTables.h"
#include "selvane/codecs/TradeQueryTables.h"

namespace {

using Req = QueryUSHisDeal_Req;
using Ret = QueryUSHisDeal_Ret;
using Item = QueryUSHisDeal_USDealArrItem;

constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USDealArr, kTradeDealItemFields};

// Row order does not set the reply text's order: keys are sorted bytewise, giving Cookie, EnvType,
// USDealArr.
constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {"USDealArr", kItemArr},
};

constexpr const ProtoField<Ret>& kItemArrRow = kRetBody[2];

// The codec stores this layout's address, not a copy, so it must have static storage.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kHisDealListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSHisDeal::CProtoQueryUSHisDeal(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSHisDeal::ParseUSDealArr(const Json::Value& retData, Ret& ret)
{
    return ReadFlatArray(retData, kItemArrRow, ret, nullptr);
}

bool CProtoQueryUSHisDeal::MakeUSDealArr(Json::Value& retData, const Ret& ret)
{
    return WriteFlatArray(retData, kItemArrRow, ret, nullptr);
}

void CProtoQueryUSHisDeal::GetUSDealArrItemFields(ProtoFieldList& fields, Item& item)
{
    BindProtoFields<Item>(kTradeDealItemFields, item, fields);
}
