#include "selvane/trade/PluginPushDeal.h"

#include <tuple>

#include "selvane/trade/TradeAge.h"
#include "selvane/trade/TradePush.h"
#include "selvane/trade/TradeRecordFill.h"

namespace {

template <class Market, class Item>
bool SameDeal(const Item& a, const Item& b) {
    const auto fields = [](const Item& item) {
        return std::tie(item.EnvType, item.OrderID, item.DealID, item.OrderSide, item.StockCode,
                        item.StockName, item.Price, item.Qty, item.Time);
    };
    if (fields(a) != fields(b)) return false;
    if constexpr (Market::kDealContraBroker)
        return a.ContraBrokerID == b.ContraBrokerID && a.ContraBrokerName == b.ContraBrokerName;
    return true;
}

}  // namespace

template <class Market>
void CPluginPushDeal<Market>::Init(CTradeServerBase<Market>* server, Trade* trade) {
    m_pServer = server;
    m_pTrade = trade;
    m_timerWnd.m_pTimerInterface = this;
    m_timerWnd.Create();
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
    if (m_pServer == nullptr || deal == nullptr) return;
    Item item;
    item.EnvType = env;
    FillDealFields<Market>(*deal, item);
    const auto key = std::make_pair(item.OrderID, socket);
    const auto last = m_lastPushed.find(key);
    if (last != m_lastPushed.end() && SameDeal<Market>(last->second, item)) return;
    m_lastPushed.insert_or_assign(key, item);
    m_orderEnv[item.OrderID] = env;
    SendTradePush<typename OrderDealTraits<Market>::DealPush>(*m_pServer, socket, item);
}

template <class Market>
void CPluginPushDeal<Market>::NotifySocketClosed(SOCKET socket) {
    std::erase_if(m_lastPushed, [socket](const auto& entry) { return entry.first.second == socket; });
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
    std::erase_if(m_lastPushed, [&](const auto& entry) {
        const auto env = m_orderEnv.find(entry.first.first);
        if (env == m_orderEnv.end()) return false;
        return IsOrderDoneFor<Market>(m_pTrade, env->second, entry.first.first, now);
    });
}

template class CPluginPushDeal<HKTrade>;
template class CPluginPushDeal<USTrade>;
