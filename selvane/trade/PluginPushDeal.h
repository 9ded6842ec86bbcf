#pragma once
// The deal push (6201, 7201) to one connection: the deal last pushed for an order to a connection is not
// pushed again; every 30 s the entries of orders that are final (or unreadable) for a minute are forgotten.
// Window thread.
#include <cstdint>
#include <span>
#include <unordered_map>

#include "platform/WinTypes.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/hostapi/HostTradeRecords.h"
#include "selvane/trade/OrderDealTraits.h"
#include "selvane/trade/TradePush.h"
#include "selvane/trade/TradeServerBase.h"

template <class Market>
class CPluginPushDeal : public CTimerWndInterface {
public:
    using Trade = typename Market::Trade;
    using Row = typename OrderDealTraits<Market>::DealPush;
    using Protocols = ProtocolRows<Row>;
    using Item = typename Row::Ret;

    static constexpr int TIMER_EVENT_ORDER_SWEEP = 356;
    static constexpr UINT kSweepPeriodMs = 30000;

    CPluginPushDeal() = default;
    CPluginPushDeal(const CPluginPushDeal&) = delete;
    CPluginPushDeal& operator=(const CPluginPushDeal&) = delete;
    ~CPluginPushDeal() override { UnInit(); }

    // Starts the sweep.
    void Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    // env is the environment the push shows.
    void PushDeal(const HostDealRecord* deal, int env, SOCKET socket);
    // The same push to each of the connections, in their order.
    void PushDeal(const HostDealRecord* deal, int env, std::span<const SOCKET> sockets);
    void NotifySocketClosed(SOCKET socket);
    void OnTimeEvent(int nEventID) override;

private:
    // The digest of the compared fields: all of the item's.
    static std::uint64_t Digest(const Item& item);
    void SweepPushedDeals();

    CTradeServerBase<Market>* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    CTimerMsgWndEx m_timerWnd;
    bool m_bSweepRunning = false;
    CLastPushed<Row> m_lastPushed;
    std::unordered_map<INT64, int> m_orderEnv;  // the env of the last deal pushed for each order
    Item m_scratch;  // the item of the deal being pushed; refilled each time, so its texts keep their room
};
using CPluginPushHKDeal = CPluginPushDeal<HKTrade>;
using CPluginPushUSDeal = CPluginPushDeal<USTrade>;
