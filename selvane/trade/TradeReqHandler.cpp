/*
 * Forwards a handler's reply to its server, out of line because the handler header only
 * forward-declares the server.
 */
#include "selvane/trade/TradeReqHandler.h"

#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeServerBase.h"

template <class Market>
void SendTradeReply(CTradeServerBase<Market>& server, SOCKET socket, CProtoParseBase& codec) {
    server.SendReply(socket, codec);
}

// A market without its line here fails to link.
template void SendTradeReply(CTradeServerBase<HKTrade>& server, SOCKET socket, CProtoParseBase& codec);
template void SendTradeReply(CTradeServerBase<USTrade>& server, SOCKET socket, CProtoParseBase& codec);
