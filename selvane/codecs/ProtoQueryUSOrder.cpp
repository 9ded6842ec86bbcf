/*
 * Supplies the order list's constant tables to the flat codec for whole messages, while the array
 * methods work on the USOrderArr row of the same reply table.
 */
#include "selvane/codecs/ProtoQueryUSOrder.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/TradeItemTables.h"
#include "selvane/codecs/TradeQueryTables.h"

namespace {

using Req = QueryUSOrder_Req;
using Ret = QueryUSOrder_Ret;
using Item = QueryUSOrder_USOrderArrItem;

constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USOrderArr, kTradeOrderItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {"USOrderArr", kItemArr},
};

// Refers to the row by position, so reordering kRetBody means changing this index too.
constexpr const ProtoField<Ret>& kItemArrRow = kRetBody[2];

constexpr ProtoFlatLayout<Req, Ret> kLayout{kOrderListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSOrder::CProtoQueryUSOrder(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSOrder::ParseUSOrderArr(const Json::Value& retData, Ret& ret)
{
    return ReadFlatArray(retData, kItemArrRow, ret, nullptr);
}

bool CProtoQueryUSOrder::MakeUSOrderArr(Json::Value& retData, const Ret& ret)
{
    return WriteFlatArray(retData, kItemArrRow, ret, nullptr);
}

// The descriptors point into item's members, so item must stay alive and in place while fields is
// used.
void CProtoQueryUSOrder::GetUSOrderArrItemFields(ProtoFieldList& fields, Item& item)
{
    BindProtoFields<Item>(kTradeOrderItemFields, item, fields);
}
