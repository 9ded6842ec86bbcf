/*
 * Describes the US history order messages as tables and leaves the reading and writing to the base
 * codec and the array helpers. The request table is shared with the HK query, but the item table
 * is local. Whole messages go through kLayout and the array alone through kItemArr, and both end
 * at the same item table.
 */
#include "selvane/codecs/trade/ProtoQueryUSHisOrder.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryUSHisOrder_Req;
using Ret = QueryUSHisOrder_Ret;
using Item = QueryUSHisOrder_USOrderArrItem;

// The shared order table does not fit here: it binds LocalID, DealtAvgPrice and ErrCode, which
// this item record lacks.
constexpr ProtoField<Item> kHisOrderItem[] = {
    {"OrderID", &Item::OrderID},
    {"OrderType", &Item::OrderType},
    {"OrderSide", &Item::OrderSide},
    {"Status", &Item::Status},
    {"StockCode", &Item::StockCode},
    {"StockName", &Item::StockName},
    {"Price", &Item::Price},
    {"Qty", &Item::Qty},
    {"DealtQty", &Item::DealtQty},
    {"SubmitedTime", &Item::SubmitedTime},
    {"UpdatedTime", &Item::UpdatedTime},
};

constexpr char kItemArrKey[] = "USOrderArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USOrderArr, kHisOrderItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kHisOrderListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSHisOrder::CProtoQueryUSHisOrder(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSHisOrder::ParseUSOrderArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryUSHisOrder::MakeUSOrderArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryUSHisOrder::GetUSOrderArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kHisOrderItem, item, fields);
}
