/*
 * Describes the subscription-list message for a flat codec, whose reply body is a single array of
 * three-field items. Reading a request takes one step more than the tables give: the flag is reset
 * before they run.
 */
#include "selvane/codecs/quote/ProtoQueryStockSub.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = QueryStockSub_Req;
using Ret = QueryStockSub_Ret;
using Item = QueryStockSub_SubInfoArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"QueryAllSocket", &Req::QueryAllSocket, kProtoOptional},
};

constexpr ProtoField<Item> kSubInfoItem[] = {
    {"StockSubType", &Item::StockSubType},
    {"Market", &Item::Market},
    {"StockCode", &Item::StockCode},
};

constexpr ProtoObjectArray<Ret, Item> kSubInfoArr{&Ret::SubInfoArr, kSubInfoItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"SubInfoArr", kSubInfoArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoQueryStockSub::CProtoQueryStockSub(QueryStockSub_Req* req, QueryStockSub_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}

// An absent optional row leaves its member as it was, so without the reset a record that held 1
// from an earlier read would go on asking for every connection. The reset has to come before the
// base call, or it would wipe out the value just read.
bool CProtoQueryStockSub::ParseReqBody(const Json::Value& root, QueryStockSub_Req& req) {
    req.QueryAllSocket = 0;
    return CProtoFlatCodec::ParseReqBody(root, req);
}
