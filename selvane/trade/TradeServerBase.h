#pragma once
// What the HK and US trade servers share: finding the host's trade, report and quote services; holding the
// market's handlers (TradeHandlers<Market>, listed in selvane/trade/TradeProtocols.h); reporting every
// request before it goes to the handler of its number (numbers no handler serves get the 404 reply);
// telling the handlers of a closed connection; the unlock answers' effect on the unlock registry; and the
// way replies and pushes leave. Window thread.
#include <json/value.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "selvane/frame/SendBatch.h"

class CPluginNetwork;
class CProtoParseBase;
class IHostCore;
class IHostQuoteData;
class IHostReport;
template <class Market>
struct TradeHandlers;

template <class Market>
class CTradeServerBase {
public:
    using Trade = typename Market::Trade;

    bool IsInitialised() const { return m_pHost != nullptr; }
    // Nothing when initialised already, or when the host lacks the trade or the report service.
    void Init(IHostCore* host, CPluginNetwork* network);
    // Waiting requests go without a reply.
    void UnInit();
    // Reports the request and hands it to the handler of its number; numbers no handler serves as requests
    // get the 404 reply. Nothing at all while the server is not initialised.
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // Every handler hears of it, in list order.
    void NotifySocketClosed(SOCKET socket);
    // Queues a reply or push for the connection; nothing for an empty text or without the network.
    void SendData(SOCKET socket, const std::string& text) const;
    // Writes the reply of codec (its MakeRetText) into the network's reply text and queues it; nothing when
    // the codec writes none.
    void SendReply(SOCKET socket, CProtoParseBase& codec) const;

protected:
    CTradeServerBase();
    ~CTradeServerBase();

    // A batch of the network around one host callback (nothing is held without a network).
    CSendBatch BatchSends() const { return CSendBatch(m_pNetwork); }

    // The server's handler of that class; the caller sees TradeHandlers<Market>.
    template <class Handler>
    Handler& Get() {
        return m_handlers->template Get<Handler>();
    }

    // The registry's side of an unlock answer. Returns the connection of the pending unlock, or
    // INVALID_SOCKET when the registry holds none for the cookie (the answer then changes nothing). The
    // connection is unlocked only when the host reports success; otherwise the pending entry goes.
    SOCKET TakeUnlockAnswer(int cookie, int result, INT64 err);

    IHostCore* m_pHost = nullptr;
    Trade* m_pTrade = nullptr;
    IHostReport* m_pReport = nullptr;
    CPluginNetwork* m_pNetwork = nullptr;

private:
    // Keeps host and network and asks the host for its services. False when the server was initialised
    // already, host or network is null, or the host lacks the trade or the report service (then everything
    // is cleared again). quoteData is optional and not kept.
    bool LookUpServices(IHostCore* host, CPluginNetwork* network, IHostQuoteData*& quoteData);
    void ClearServices();
    // Every handler with this server and its trade service; those that take them also get the quote service
    // or the two push senders.
    void InitHandlers(IHostQuoteData* quoteData);
    void ReplyUnknownProtocol(int protocol, SOCKET socket) const;

    std::unique_ptr<TradeHandlers<Market>> m_handlers;
};
