/*
 * Converts the position list's request and reply between records and JSON through constant tables
 * handed to the flat codec. The single-array methods reuse the reply table's own array row, so
 * they agree with the whole message on key and item fields.
 */
#include "selvane/codecs/ProtoQueryHKPosition.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/TradeItemTables.h"
#include "selvane/codecs/TradeQueryTables.h"

namespace {

using Req = QueryHKPosition_Req;
using Ret = QueryHKPosition_Ret;
using Item = QueryHKPosition_HKPositionArrItem;

constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::HKPositionArr, kTradePositionItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {"HKPositionArr", kItemArr},
};

// Index 2 must stay the HKPositionArr row: with a row inserted at the top it would name Cookie.
constexpr const ProtoField<Ret>& kItemArrRow = kRetBody[2];

constexpr ProtoFlatLayout<Req, Ret> kLayout{kPositionListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryHKPosition::CProtoQueryHKPosition(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryHKPosition::ParseHKPositionArr(const Json::Value& retData, Ret& ret)
{
    return ReadFlatArray(retData, kItemArrRow, ret, nullptr);
}

bool CProtoQueryHKPosition::MakeHKPositionArr(Json::Value& retData, const Ret& ret)
{
    return WriteFlatArray(retData, kItemArrRow, ret, nullptr);
}

void CProtoQueryHKPosition::GetHKPositionArrItemFields(ProtoFieldList& fields, Item& item)
{
    BindProtoFields<Item>(kTradePositionItemFields, item, fields);
}
