#pragma once
// The trade service's protocols, declared once. TradeHandlers<HKTrade> and TradeHandlers<USTrade> list the
// handlers and push senders of each trade server in the order it holds them, initialises them and tells them
// of a closed connection; each names in its own header the rows it serves or writes (number, request or
// push, codec). The HK numbers lie in 6003-6999 and the US numbers in 7003-7999; the HK and US numbers of a
// message share one codec class, and one unlock (6006) serves both markets, so there is no 7006. The servers
// route by their handlers' rows; the tests, the fuzz targets and the protocol reference walk TradeProtocols,
// the table of both. Numbers of either range without a request row get the 404 reply. To add a protocol:
// its codec, its handler with its row, one line here.
#include "selvane/service/ProtocolTable.h"
#include "selvane/trade/PluginChangeOrder.h"
#include "selvane/trade/PluginPlaceOrder.h"
#include "selvane/trade/PluginPushDeal.h"
#include "selvane/trade/PluginPushOrder.h"
#include "selvane/trade/PluginSetOrderStatus.h"
#include "selvane/trade/PluginSubOrderDeal.h"
#include "selvane/trade/PluginTradeQueries.h"
#include "selvane/trade/PluginUnlockTrade.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeServerBase.h"

template <>
struct TradeHandlers<HKTrade>
    : HandlerSet<CPluginPlaceOrder_HK, CPluginChangeOrder_HK, CPluginSetOrderStatus_HK, CPluginUnlockTrade,
                 CPluginQueryHKAccInfo, CPluginQueryHKOrder, CPluginQueryHKPosition, CPluginQueryHKDeal,
                 CPluginQueryHKHisOrder, CPluginQueryHKHisDeal, CPluginPushHKOrder, CPluginPushHKDeal,
                 CPluginSubHKOrderDeal> {};

template <>
struct TradeHandlers<USTrade>
    : HandlerSet<CPluginPlaceOrder_US, CPluginChangeOrder_US, CPluginSetOrderStatus_US, CPluginQueryUSOrder,
                 CPluginQueryUSAccInfo, CPluginQueryUSPosition, CPluginQueryUSDeal, CPluginQueryUSHisOrder,
                 CPluginQueryUSHisDeal, CPluginPushUSOrder, CPluginPushUSDeal, CPluginSubUSOrderDeal> {};

static_assert(ProtocolTable<TradeHandlers<HKTrade>>::Within(6003, 6999), "every HK number lies in 6003-6999");
static_assert(ProtocolTable<TradeHandlers<USTrade>>::Within(7003, 7999), "every US number lies in 7003-7999");

using TradeProtocols = ProtocolTable<TradeHandlers<HKTrade>, TradeHandlers<USTrade>>;

// The row of a trade number: TradeProtocol<6003>::Codec, ::Req, ::Ret, ::ReadRequest.
template <int kProtocol>
using TradeProtocol = TradeProtocols::Row<kProtocol>;
