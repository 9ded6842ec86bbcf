#pragma once
// Field tables of the quote item records that several quote messages share.
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"
#include "selvane/codecs/quote/StockListRecords.h"

inline constexpr ProtoField<QuoteStockItem> kQuoteStockItemFields[] = {
    {"Market", &QuoteStockItem::Market},
    {"StockCode", &QuoteStockItem::StockCode},
};

// The rows of a stock-list item (1014) that the stock items of a plate (1027) carry too; each message adds
// its own ("StockID" and "ListTime" there, "Market" here).
inline constexpr ProtoField<StockList_BasicInfoArrItem> kListedStockFields[] = {
    {"LotSize", &StockList_BasicInfoArrItem::LotSize},
    {"StockName", &StockList_BasicInfoArrItem::StockName},
    {"StockCode", &StockList_BasicInfoArrItem::StockCode},
    {"StockType", &StockList_BasicInfoArrItem::StockType},
    {"StockChildType", &StockList_BasicInfoArrItem::StockChildType, kProtoOptional},
    {"OwnerStockCode", &StockList_BasicInfoArrItem::OwnerStockCode, kProtoOptional},
    {"OwnerMarketType", &StockList_BasicInfoArrItem::OwnerMarketType, kProtoOptional},
};
