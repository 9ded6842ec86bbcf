/*
 * Describes the reply of HK history orders with a local item table, wrapped by an array descriptor
 * and nested in the body table beside EnvType and Cookie. The constructor hands the resulting
 * layout to the flat codec base, while the static helpers work on the array alone through the same
 * descriptor.
 */
#include "selvane/codecs/trade/ProtoQueryHKHisOrder.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryHKHisOrder_Req;
using Ret = QueryHKHisOrder_Ret;
using Item = QueryHKHisOrder_HKOrderArrItem;

// Has no DealtAvgPrice or LocalID entry, so a caller cannot get either from a history order; the
// HK order push does bind DealtAvgPrice.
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
    {"ErrCode", &Item::ErrCode},
};

constexpr char kItemArrKey[] = "HKOrderArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKOrderArr, kHisOrderItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kHisOrderListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKHisOrder::CProtoQueryHKHisOrder(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryHKHisOrder::ParseHKOrderArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryHKHisOrder::MakeHKOrderArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

// A field added to kHisOrderItem shows up here and in the array together, since both use that
// table.
void CProtoQueryHKHisOrder::GetHKOrderArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kHisOrderItem, item, fields);
}
