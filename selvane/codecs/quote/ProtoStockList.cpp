/*
 * Describes the stock-list message for a generic codec. The item table is joined from three parts:
 * this message's StockID, the rows shared with the stocks-of-a-plate message, and this message's
 * ListTime. The joined table then feeds the array in the reply.
 */
#include "selvane/codecs/quote/ProtoStockList.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = StockList_Req;
using Ret = StockList_Ret;
using Item = StockList_BasicInfoArrItem;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockType", &Req::StockType},
};

// Joined first, so StockID is already in the item when a later row fails.
constexpr ProtoField<Item> kStockID[] = {{"StockID", &Item::StockID}};
// Last of the nine joined rows, and optional: an item without ListTime still reads.
constexpr ProtoField<Item> kListTime[] = {{"ListTime", &Item::ListTime, kProtoOptional}};
// A generic codec reads item rows in table order and keeps what it read before a failing row.
constexpr auto kStockItem = JoinProtoTables(kStockID, kListedStockFields, kListTime);

constexpr ProtoObjectArray<Ret, Item> kBasicInfoArr{&Ret::BasicInfoArr, kStockItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"BasicInfoArr", kBasicInfoArr},
};

constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

CProtoStockList::CProtoStockList(StockList_Req* req, StockList_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
