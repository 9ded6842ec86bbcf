#pragma once
// The quote service's protocols, declared once. QuoteHandlers lists the handlers and push senders in the
// order the server holds them, initialises them and tells them of a closed connection; each names in its
// own header the rows it serves or writes (number, request or push, codec). The protocol table of
// 1001-1999 is made from them and from the heartbeat the server writes itself: the server routes by the
// handlers' rows, the tests, the fuzz targets and the protocol reference walk the table. Numbers of the
// range without a request row get the 404 reply. To add a protocol: its codec, its handler with its row,
// one line here.
#include "selvane/codecs/quote/ProtoPushHeartBeat.h"
#include "selvane/quote/PluginBasicPrice.h"
#include "selvane/quote/PluginBatchBasic.h"
#include "selvane/quote/PluginBrokerQueue.h"
#include "selvane/quote/PluginExRightInfo.h"
#include "selvane/quote/PluginGearPrice.h"
#include "selvane/quote/PluginGlobalState.h"
#include "selvane/quote/PluginHisKLPoints.h"
#include "selvane/quote/PluginHistoryKL.h"
#include "selvane/quote/PluginKLData.h"
#include "selvane/quote/PluginPlates.h"
#include "selvane/quote/PluginPushBatchBasic.h"
#include "selvane/quote/PluginPushGearPrice.h"
#include "selvane/quote/PluginPushKLData.h"
#include "selvane/quote/PluginPushRTData.h"
#include "selvane/quote/PluginPushStockData.h"
#include "selvane/quote/PluginPushTickerPrice.h"
#include "selvane/quote/PluginQueryStockSub.h"
#include "selvane/quote/PluginRTData.h"
#include "selvane/quote/PluginSnapshot.h"
#include "selvane/quote/PluginStockList.h"
#include "selvane/quote/PluginStockSub.h"
#include "selvane/quote/PluginSuspend.h"
#include "selvane/quote/PluginSwitchUser.h"
#include "selvane/quote/PluginTickerPrice.h"
#include "selvane/quote/PluginTradeDate.h"
#include "selvane/service/ProtocolTable.h"

// The quote server's handlers, held by CPluginQuoteServer in this order.
struct QuoteHandlers
    : HandlerSet<CPluginBasicPrice, CPluginGearPrice, CPluginRTData, CPluginKLData, CPluginStockSub,
                 CPluginStockUnSub, CPluginQueryStockSub, CPluginTradeDate, CPluginStockList,
                 CPluginBatchBasic, CPluginTickerPrice, CPluginSnapshot, CPluginHistoryKL, CPluginExRightInfo,
                 CPluginPushStockData, CPluginPushBatchBasic, CPluginPushGearPrice, CPluginPushTickerPrice,
                 CPluginPushKLData, CPluginPushRTData, CPluginPlatesetIDs, CPluginPlateSubIDs,
                 CPluginBrokerQueue, CPluginGlobalState, CPluginSwitchUser, CPluginHisKLPoints,
                 CPluginSuspend> {};

// The push the server writes itself.
using QuoteHeartBeatRow = PushRow<1036, CProtoPushHeartBeat>;

using QuoteProtocols = ProtocolTable<QuoteHandlers, QuoteHeartBeatRow>;
static_assert(QuoteProtocols::Within(1001, 1999), "every quote number lies in 1001-1999");

// The row of a quote number: QuoteProtocol<1001>::Codec, ::Req, ::Ret, ::ReadRequest.
template <int kProtocol>
using QuoteProtocol = QuoteProtocols::Row<kProtocol>;
