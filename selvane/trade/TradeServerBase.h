#pragma once
// What the HK and US trade servers share: finding the host's trade, report and quote services, reporting
// every request before it is routed by the server's table (unrouted numbers get the 404 reply), the unlock
// answers' effect on the unlock registry, and the way replies and pushes leave. Window thread.
#include <json/value.h>

#include <cstddef>
#include <string>
#include <tuple>

#include "platform/WinTypes.h"
#include "selvane/frame/SendBatch.h"
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/hostapi/IHostReport.h"
#include "selvane/service/TradeProtocols.h"

class CPluginNetwork;
class CProtoParseBase;
template <class Market>
class CPluginPushOrder;
template <class Market>
class CPluginPushDeal;

// One row of a server's routing table: the protocol and the handler entry it goes to.
template <class Server>
struct TradeRoute {
    int protocol;
    void (*enter)(Server& server, int protocol, const Json::Value& request, SOCKET socket);
};

// Whether the routes are exactly the request rows of the protocol table within [first, last].
template <class Server, std::size_t N>
constexpr bool RoutesCoverTable(const TradeRoute<Server> (&routes)[N], int first, int last) {
    std::size_t requestRows = 0;
    for (const ProtocolRow& row : TradeProtocols::kRows)
        if (row.role == ProtocolRole::Request && row.protocol >= first && row.protocol <= last) ++requestRows;
    for (std::size_t i = 0; i < N; ++i) {
        const int protocol = routes[i].protocol;
        const std::size_t row = protocoltable::IndexOf(TradeProtocols::kRows, protocol);
        if (protocol < first || protocol > last || row == TradeProtocols::kRows.size() ||
            TradeProtocols::kRows[row].role != ProtocolRole::Request)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (routes[j].protocol == protocol) return false;
    }
    return requestRows == N;
}

// The entry of the handler held in member Handler of the server.
template <auto Handler, class Server>
void EnterTradeHandler(Server& server, int protocol, const Json::Value& request, SOCKET socket) {
    (server.*Handler).SetTradeReqData(protocol, request, socket);
}

template <class Market>
class CTradeServerBase {
public:
    using Trade = typename Market::Trade;

    bool IsInitialised() const { return m_pHost != nullptr; }
    // Queues a reply or push for the connection; nothing for an empty text or without the network.
    void SendData(SOCKET socket, const std::string& text) const;
    // Writes the reply of codec (its MakeRetText) into the network's reply text and queues it; nothing when
    // the codec writes none.
    void SendReply(SOCKET socket, CProtoParseBase& codec) const;

protected:
    CTradeServerBase() = default;
    ~CTradeServerBase() = default;

    // A batch of the network around one host callback (nothing is held without a network).
    CSendBatch BatchSends() const { return CSendBatch(m_pNetwork); }

    // Keeps host and network and asks the host for its services. False when the server was initialised
    // already, host or network is null, or the host lacks the trade or the report service (then everything
    // is cleared again). quoteData is optional and not kept.
    bool LookUpServices(IHostCore* host, CPluginNetwork* network, IHostQuoteData*& quoteData);
    void ClearServices();

    // Reports the request and hands it to the route of its protocol; numbers the protocol table does not
    // serve as requests get the 404 reply.
    // Nothing at all while the server is not initialised.
    template <class Server, std::size_t N>
    void DispatchRequest(Server& server, const TradeRoute<Server> (&routes)[N], int protocol,
                         const Json::Value& request, SOCKET socket);

    // Initialises every handler of the set (a tuple of references, in member order) with this server and
    // its trade service; those that take them also get the quote service or the two push senders.
    template <class Handlers>
    void InitHandlers(Handlers handlers, IHostQuoteData* quoteData);
    template <class Handlers>
    static void UnInitHandlers(Handlers handlers) {
        std::apply([](auto&... handler) { (handler.UnInit(), ...); }, handlers);
    }
    template <class Handlers>
    static void CloseInHandlers(Handlers handlers, SOCKET socket) {
        std::apply([socket](auto&... handler) { (handler.NotifySocketClosed(socket), ...); }, handlers);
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
    void ReplyUnknownProtocol(int protocol, SOCKET socket) const;
};

template <class Market>
template <class Server, std::size_t N>
void CTradeServerBase<Market>::DispatchRequest(Server& server, const TradeRoute<Server> (&routes)[N],
                                               int protocol, const Json::Value& request, SOCKET socket) {
    if (!IsInitialised()) return;
    m_pReport->ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
    if (TradeProtocols::ServesRequest(protocol)) {
        for (const TradeRoute<Server>& route : routes) {
            if (route.protocol == protocol) {
                route.enter(server, protocol, request, socket);
                return;
            }
        }
    }
    ReplyUnknownProtocol(protocol, socket);
}

template <class Market>
template <class Handlers>
void CTradeServerBase<Market>::InitHandlers(Handlers handlers, IHostQuoteData* quoteData) {
    const auto init = [&](auto& handler) {
        if constexpr (requires { handler.Init(this, m_pTrade, quoteData); }) {
            handler.Init(this, m_pTrade, quoteData);
        } else if constexpr (requires { handler.Init(this, m_pTrade); }) {
            handler.Init(this, m_pTrade);
        } else {
            handler.Init(this, m_pTrade, &std::get<CPluginPushOrder<Market>&>(handlers),
                         &std::get<CPluginPushDeal<Market>&>(handlers));
        }
    };
    std::apply([&](auto&... handler) { (init(handler), ...); }, handlers);
}

// The server operations both servers share, over the handler sets and the routing table of Derived:
// Handlers() in member order, ClosingOrder() in the order they hear of a closed connection, kRoutes.
template <class Derived, class Market>
class CTradeServer : public CTradeServerBase<Market> {
public:
    // Nothing when initialised already, or when the host lacks the trade or the report service.
    void Init(IHostCore* host, CPluginNetwork* network) {
        IHostQuoteData* quoteData = nullptr;
        if (this->LookUpServices(host, network, quoteData)) this->InitHandlers(Self().Handlers(), quoteData);
    }
    // Waiting requests go without a reply.
    void UnInit() {
        if (!this->IsInitialised()) return;
        this->UnInitHandlers(Self().Handlers());
        this->ClearServices();
    }
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
        this->DispatchRequest(Self(), Derived::kRoutes, protocol, request, socket);
    }
    void NotifySocketClosed(SOCKET socket) { this->CloseInHandlers(Self().ClosingOrder(), socket); }

protected:
    CTradeServer() = default;
    ~CTradeServer() = default;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};
