#pragma once
// The order push (6200, 7200) to one connection: an order state identical to the last one pushed for that
// order to that connection is not pushed again. Window thread.
#include <cstdint>
#include <span>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"
#include "selvane/trade/OrderDealTraits.h"
#include "selvane/trade/TradePush.h"
#include "selvane/trade/TradeServerBase.h"

template <class Market>
class CPluginPushOrder {
public:
    using Trade = typename Market::Trade;
    using Row = typename OrderDealTraits<Market>::OrderPush;
    using Protocols = ProtocolRows<Row>;
    using Item = typename Row::Ret;

    CPluginPushOrder() = default;
    CPluginPushOrder(const CPluginPushOrder&) = delete;
    CPluginPushOrder& operator=(const CPluginPushOrder&) = delete;
    virtual ~CPluginPushOrder() = default;

    void Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    // env is the environment the push shows.
    void PushOrder(const HostOrderRecord* order, int env, SOCKET socket);
    // The same push to each of the connections, in their order.
    void PushOrder(const HostOrderRecord* order, int env, std::span<const SOCKET> sockets);
    void NotifySocketClosed(SOCKET socket);

private:
    // The digest of the compared fields: all of the item's.
    static std::uint64_t Digest(const Item& item);

    CTradeServerBase<Market>* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    CLastPushed<Row> m_lastPushed;
    Item m_scratch;  // the item of the order being pushed; refilled each time, so its texts keep their room
};
using CPluginPushHKOrder = CPluginPushOrder<HKTrade>;
using CPluginPushUSOrder = CPluginPushOrder<USTrade>;
