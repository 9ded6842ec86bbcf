/*
 * Pairs each JSON key with the record member that holds it, so that one table can drive reading,
 * writing and field binding for an item. The US codecs reach these tables through type aliases: a
 * US item name stands for the HK struct, so a change to a table changes the messages of both
 * markets. The tables are inline constexpr, which gives the program one copy however many files
 * include them.
 */
#pragma once
// Field tables of the trade item records, shared by the HK and US queries that carry the same items.
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/trade/TradeItemRecords.h"

// The member pointer carries the width, so DealtAvgPrice is a 32-bit field beside the 64-bit
// Price. ErrCode here belongs to the order, not to the reply header.
inline constexpr ProtoField<QueryHKOrder_HKOrderArrItem> kTradeOrderItemFields[] = {
    {"LocalID", &QueryHKOrder_HKOrderArrItem::LocalID},
    {"OrderID", &QueryHKOrder_HKOrderArrItem::OrderID},
    {"OrderType", &QueryHKOrder_HKOrderArrItem::OrderType},
    {"OrderSide", &QueryHKOrder_HKOrderArrItem::OrderSide},
    {"Status", &QueryHKOrder_HKOrderArrItem::Status},
    {"StockCode", &QueryHKOrder_HKOrderArrItem::StockCode},
    {"StockName", &QueryHKOrder_HKOrderArrItem::StockName},
    {"Price", &QueryHKOrder_HKOrderArrItem::Price},
    {"Qty", &QueryHKOrder_HKOrderArrItem::Qty},
    {"DealtQty", &QueryHKOrder_HKOrderArrItem::DealtQty},
    {"DealtAvgPrice", &QueryHKOrder_HKOrderArrItem::DealtAvgPrice},
    {"SubmitedTime", &QueryHKOrder_HKOrderArrItem::SubmitedTime},
    {"UpdatedTime", &QueryHKOrder_HKOrderArrItem::UpdatedTime},
    {"ErrCode", &QueryHKOrder_HKOrderArrItem::ErrCode},
};

// CostPrice, PLVal and PLRatio each have a separate Valid entry. The table does not link the two,
// so whoever reads the record has to check the flag before using the value.
inline constexpr ProtoField<QueryHKPosition_HKPositionArrItem> kTradePositionItemFields[] = {
    {"StockCode", &QueryHKPosition_HKPositionArrItem::StockCode},
    {"StockName", &QueryHKPosition_HKPositionArrItem::StockName},
    {"Qty", &QueryHKPosition_HKPositionArrItem::Qty},
    {"CanSellQty", &QueryHKPosition_HKPositionArrItem::CanSellQty},
    {"NominalPrice", &QueryHKPosition_HKPositionArrItem::NominalPrice},
    {"MarketVal", &QueryHKPosition_HKPositionArrItem::MarketVal},
    {"CostPrice", &QueryHKPosition_HKPositionArrItem::CostPrice},
    {"CostPriceValid", &QueryHKPosition_HKPositionArrItem::CostPriceValid},
    {"PLVal", &QueryHKPosition_HKPositionArrItem::PLVal},
    {"PLValValid", &QueryHKPosition_HKPositionArrItem::PLValValid},
    {"PLRatio", &QueryHKPosition_HKPositionArrItem::PLRatio},
    {"PLRatioValid", &QueryHKPosition_HKPositionArrItem::PLRatioValid},
    {"Today_PLVal", &QueryHKPosition_HKPositionArrItem::Today_PLVal},
    {"Today_BuyQty", &QueryHKPosition_HKPositionArrItem::Today_BuyQty},
    {"Today_BuyVal", &QueryHKPosition_HKPositionArrItem::Today_BuyVal},
    {"Today_SellQty", &QueryHKPosition_HKPositionArrItem::Today_SellQty},
    {"Today_SellVal", &QueryHKPosition_HKPositionArrItem::Today_SellVal},
};

// Covers only the base deal record. The HK history deal derives from it and adds ContraBrokerID
// and ContraBrokerName, which this table would leave out.
inline constexpr ProtoField<QueryHKDeal_HKDealArrItem> kTradeDealItemFields[] = {
    {"OrderID", &QueryHKDeal_HKDealArrItem::OrderID},
    {"DealID", &QueryHKDeal_HKDealArrItem::DealID},
    {"OrderSide", &QueryHKDeal_HKDealArrItem::OrderSide},
    {"StockCode", &QueryHKDeal_HKDealArrItem::StockCode},
    {"StockName", &QueryHKDeal_HKDealArrItem::StockName},
    {"Price", &QueryHKDeal_HKDealArrItem::Price},
    {"Qty", &QueryHKDeal_HKDealArrItem::Qty},
    {"Time", &QueryHKDeal_HKDealArrItem::Time},
};
