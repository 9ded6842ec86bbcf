/*
 * Builds the codec of HK positions from the shared request and item tables, adding the array key,
 * its descriptor and the reply body. The constructor gives the layout to the flat codec base; the
 * static helpers handle the array alone.
 */
#include "selvane/codecs/trade/ProtoQueryHKPosition.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryHKPosition_Req;
using Ret = QueryHKPosition_Ret;
using Item = QueryHKPosition_HKPositionArrItem;

constexpr char kItemArrKey[] = "HKPositionArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKPositionArr, kTradePositionItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

// OnSuccess leaves an error reply without EnvType, Cookie or positions, so such a reply cannot be
// matched by Cookie.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kPositionListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKPosition::CProtoQueryHKPosition(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryHKPosition::ParseHKPositionArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryHKPosition::MakeHKPositionArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryHKPosition::GetHKPositionArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradePositionItemFields, item, fields);
}
