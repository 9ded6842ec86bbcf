#pragma once
// The quote service's protocols, declared once. QuoteHandlers lists the handlers and push senders in the
// order the server holds them, initialises them and tells them of a closed connection; each names in its
// own header the rows it serves or writes (number, request or push, codec). The protocol table of
// 1001-1999 is made from them and from the heartbeat the server writes itself: the server routes by it,
// the tests, the fuzz targets and the protocol reference walk it. Numbers of the range without a request
// row get the 404 reply. To add a protocol: its codec, its handler with its row, one line here.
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
#include "selvane/service/HandlerSet.h"
#include "selvane/service/ProtocolTable.h"

class CPluginQuoteServer;

template <template <class...> class Form>
using QuoteHandlers =
    Form<CPluginBasicPrice, CPluginGearPrice, CPluginRTData, CPluginKLData, CPluginStockSub,
         CPluginStockUnSub, CPluginQueryStockSub, CPluginTradeDate, CPluginStockList, CPluginBatchBasic,
         CPluginTickerPrice, CPluginSnapshot, CPluginHistoryKL, CPluginExRightInfo, CPluginPushStockData,
         CPluginPushBatchBasic, CPluginPushGearPrice, CPluginPushTickerPrice, CPluginPushKLData,
         CPluginPushRTData, CPluginPlatesetIDs, CPluginPlateSubIDs, CPluginBrokerQueue, CPluginGlobalState,
         CPluginSwitchUser, CPluginHisKLPoints, CPluginSuspend>;

// The push the server writes itself.
using QuoteHeartBeatRow = PushRow<1036, CProtoPushHeartBeat>;

namespace quoteprotocols {
template <class... Handlers>
using TableOf = ProtocolTableOf<ServerRows<CPluginQuoteServer, QuoteHeartBeatRow>, Handlers...>;
}  // namespace quoteprotocols

using QuoteProtocols = QuoteHandlers<quoteprotocols::TableOf>;
static_assert(QuoteProtocols::Within(1001, 1999), "every quote number lies in 1001-1999");

// The server's handlers, held in list order.
using QuoteHandlerSet = QuoteHandlers<HandlerSet>;

// The row of a quote number: QuoteProtocol<1001>::Codec, ::Req, ::Ret, ::ReadRequest, ::Sender.
template <int kProtocol>
using QuoteProtocol = QuoteProtocols::Row<kProtocol>;
