/*
 * Builds the US order list codec from shared parts: the request table and the order item table
 * serve other queries too, and only the reply body is set out here. The static functions use the
 * same key and item table as the full layout, so an array handled alone matches one inside a
 * reply.
 */
#include "selvane/codecs/trade/ProtoQueryUSOrder.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryUSOrder_Req;
using Ret = QueryUSOrder_Ret;
using Item = QueryUSOrder_USOrderArrItem;

constexpr char kItemArrKey[] = "USOrderArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USOrderArr, kTradeOrderItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

// OnSuccess ties the body, array included, to a successful reply.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kOrderListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSOrder::CProtoQueryUSOrder(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSOrder::ParseUSOrderArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryUSOrder::MakeUSOrderArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryUSOrder::GetUSOrderArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradeOrderItemFields, item, fields);
}
