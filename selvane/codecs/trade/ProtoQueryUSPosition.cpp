/*
 * Sets up the US position list codec by pairing shared request and item tables with a reply body
 * of its own. The base codec works from kLayout, and the static functions give access to the array
 * or to one item without a whole message.
 */
#include "selvane/codecs/trade/ProtoQueryUSPosition.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/trade/TradeItemTables.h"
#include "selvane/codecs/trade/TradeQueryTables.h"

namespace {

using Req = QueryUSPosition_Req;
using Ret = QueryUSPosition_Ret;
using Item = QueryUSPosition_USPositionArrItem;

// Named once because the body table and both array functions must use the same key.
constexpr char kItemArrKey[] = "USPositionArr";
constexpr ProtoObjectArray<Ret, Item> kItemArr{&Ret::USPositionArr, kTradePositionItemFields};

constexpr ProtoField<Ret> kRetBody[] = {
    {"EnvType", &Ret::EnvType},
    {"Cookie", &Ret::Cookie},
    {kItemArrKey, kItemArr},
};

// The request table used here is the one list query table that leaves EnvType required.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kPositionListReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryUSPosition::CProtoQueryUSPosition(Req* req, Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}

bool CProtoQueryUSPosition::ParseUSPositionArr(const Json::Value& retData, Ret& ret) {
    return ReadFlatArray(retData, kItemArrKey, kItemArr, ret);
}

bool CProtoQueryUSPosition::MakeUSPositionArr(Json::Value& retData, const Ret& ret) {
    return WriteFlatArray(retData, kItemArrKey, kItemArr, ret);
}

void CProtoQueryUSPosition::GetUSPositionArrItemFields(ProtoFieldList& fields, Item& item) {
    BindProtoFields(kTradePositionItemFields, item, fields);
}
