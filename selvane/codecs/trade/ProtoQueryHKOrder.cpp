/*
 * Builds the codec of today's HK orders from the shared request and item tables; only the array
 * key, its descriptor and the reply body are local. The static helpers read, write or bind the
 * array's contents through those same pieces.
 */
#include "selvane/codecs/trade/ProtoQueryHKOrder.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryHKOrder_Req;
using Ret = QueryHKOrder_Ret;
using Item = QueryHKOrder_HKOrderArrItem;

constexpr char kItemArrKey[] = "HKOrderArr";
// The pointer to member selects the vector in whichever reply is passed, so this constant holds no
// data of any reply.
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKOrderArr, kTradeOrderItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kOrderListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKOrder::CProtoQueryHKOrder(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryHKOrder::ParseHKOrderArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryHKOrder::MakeHKOrderArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryHKOrder::GetHKOrderArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradeOrderItemFields, item, fields);
}
