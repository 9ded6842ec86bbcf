#pragma once
// How an order or deal push leaves: header Version 1, the push's protocol, ErrCode 0, empty ErrDesc, the
// item as body. Window thread.
#include <string>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/trade/TradeServerBase.h"

// Row: the push's row of the protocol table.
template <class Row, class Market>
void SendTradePush(const CTradeServerBase<Market>& server, SOCKET socket, typename Row::Ret item) {
    if (socket == INVALID_SOCKET) return;
    ProtoHead& head = item;
    head = ProtoHead{};
    head.Protocol = Row::kProtocol;
    typename Row::Codec codec(nullptr, &item);
    std::string text;
    if (!codec.MakeRetText(text)) return;
    server.SendData(socket, text);
}
