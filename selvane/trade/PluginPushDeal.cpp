/*
 * Pushes a deal to the connections that did not get the same one last. Each deal is turned into
 * one item and one digest, which is compared per connection with the digest kept for the order;
 * where they differ, the new one is stored and the item sent. The environment of each pushed order
 * is noted so that the timer sweep can ask the host about it and forget orders that are done.
 */
#include "selvane/trade/PluginPushDeal.h"

#include "selvane/trade/TradeAge.h"
#include "selvane/trade/TradeRecordFill.h"

template <class Market>
std::uint64_t CPluginPushDeal<Market>::Digest(const Item& item) {
    // A field left out here would make two deals that differ only in that field look alike, and
    // the second would be held back.
    PushDigest digest;
    digest.Add(item.EnvType).Add(item.OrderID).Add(item.DealID).Add(item.OrderSide).Add(item.StockCode);
    digest.Add(item.StockName).Add(item.Price).Add(item.Qty).Add(item.Time);
    if constexpr (Market::kDealContraBroker) digest.Add(item.ContraBrokerID).Add(item.ContraBrokerName);
    return digest.Value();
}

template <class Market>
void CPluginPushDeal<Market>::Init(CTradeServerBase<Market>* server, Trade* trade) {
    m_pServer = server;
    m_pTrade = trade;
    m_timerWnd.m_pTimerInterface = this;
    m_timerWnd.Create();
    // The flag keeps a second Init from starting the timer again; if the start fails it stays
    // false, so a later Init can retry.
    if (!m_bSweepRunning) m_bSweepRunning = m_timerWnd.StartTimer(kSweepPeriodMs, TIMER_EVENT_ORDER_SWEEP);
}

template <class Market>
void CPluginPushDeal<Market>::UnInit() {
    m_pServer = nullptr;
    m_pTrade = nullptr;
    m_timerWnd.StopTimer(TIMER_EVENT_ORDER_SWEEP);
    m_timerWnd.Destroy();
    m_bSweepRunning = false;
}

template <class Market>
void CPluginPushDeal<Market>::PushDeal(const HostDealRecord* deal, int env, SOCKET socket) {
    // The span points at this call's own parameter, so it must not be kept beyond the call.
    PushDeal(deal, env, std::span<const SOCKET>(&socket, 1));
}

template <class Market>
void CPluginPushDeal<Market>::PushDeal(const HostDealRecord* deal, int env, std::span<const SOCKET> sockets) {
    if (m_pServer == nullptr || deal == nullptr || sockets.empty()) return;
    Item& item = m_scratch;
    item.EnvType = env;
    FillDealFields<Market>(*deal, item);
    const INT64 orderId = item.OrderID;
    const std::uint64_t digest = Digest(item);
    auto& newest = m_lastPushed.Share(orderId, digest);
    for (const SOCKET socket : sockets) {
        // Only the last deal counts: for deals A, A, B, A of one order, the second A is skipped
        // and the last one is sent.
        if (m_lastPushed.Last(socket, orderId) == digest) continue;
        m_lastPushed.Store(socket, orderId, newest);
        m_orderEnv[orderId] = env;
        m_lastPushed.Send(*m_pServer, socket, newest, item);
    }
    // Has to follow the loop, which still uses newest; when every connection was skipped, none has
    // stored it.
    m_lastPushed.ForgetUnheld(orderId);
}

template <class Market>
void CPluginPushDeal<Market>::NotifySocketClosed(SOCKET socket) {
    m_lastPushed.EraseSocket(socket);
}

template <class Market>
void CPluginPushDeal<Market>::OnTimeEvent(int nEventID) {
    if (nEventID == TIMER_EVENT_ORDER_SWEEP) SweepPushedDeals();
}

template <class Market>
void CPluginPushDeal<Market>::SweepPushedDeals() {
    if (m_pTrade == nullptr) return;
    INT64 now = 0;
    m_pTrade->GetServerTime(&now);
    // An order's entries all go or all stay, so the host is asked once per order.
    m_lastPushed.EraseOrdersIf([&](INT64 orderId) {
        const auto env = m_orderEnv.find(orderId);
        // An order whose environment is not known cannot be asked about, so its entries stay.
        return env != m_orderEnv.end() && IsOrderDoneFor<Market>(m_pTrade, env->second, orderId, now);
    });
}

template class CPluginPushDeal<HKTrade>;
template class CPluginPushDeal<USTrade>;
