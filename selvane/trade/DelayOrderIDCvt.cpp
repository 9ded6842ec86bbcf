/*
 * Converts local order ids to server order ids by asking the host at once and then on a timer.
 * FindSvrOrderID queues an id the host does not know yet and starts the timer; each tick reaches
 * RetryItems, which asks again for the queued items and reports the settled ones through the
 * notify interface. SetHost has to come first, since without a host AskHost yields 0.
 */
#include "selvane/trade/DelayOrderIDCvt.h"

#include <algorithm>

namespace {

constexpr int kFound = 0;
constexpr int kGivenUp = -1;

struct CvtOutcome {
    std::int32_t env;
    INT64 localId;
    INT64 orderId;
};

}  // namespace

template <class Market>
INT64 CDelayOrderIDCvt<Market>::AskHost(int env, INT64 localId) const {
    return m_pTrade == nullptr ? 0 : Market::GetSvrOrderID(m_pTrade, env, localId);
}

template <class Market>
INT64 CDelayOrderIDCvt<Market>::FindSvrOrderID(int env, INT64 localId) {
    if (localId == 0) return 0;
    if (const INT64 orderId = AskHost(env, localId); orderId != 0) return orderId;
    AddItem(env, localId);
    if (m_timerWnd.GetSafeHwnd() == 0) {
        m_timerWnd.m_pTimerInterface = this;
        m_timerWnd.Create();
    }
    // m_nTimerEvent is set only when the start succeeds, so after a failed start the next id that
    // is not found tries again.
    if (m_nTimerEvent == 0 && m_timerWnd.StartTimer(kRetryPeriodMs, TIMER_EVENT_ORDERID_CVT))
        m_nTimerEvent = TIMER_EVENT_ORDERID_CVT;
    return 0;
}

template <class Market>
void CDelayOrderIDCvt<Market>::AddItem(int env, INT64 localId) {
    if (FindItem(env, localId) != nullptr) return;
    m_items.push_back(std::make_unique<OrderIDCvtItem>(OrderIDCvtItem{env, localId, 0}));
}

template <class Market>
OrderIDCvtItem* CDelayOrderIDCvt<Market>::FindItem(int env, INT64 localId) {
    for (const auto& item : m_items)
        if (item->env == env && item->localId == localId) return item.get();
    return nullptr;
}

template <class Market>
void CDelayOrderIDCvt<Market>::OnTimeEvent(int nEventID) {
    if (nEventID != 0 && nEventID == m_nTimerEvent) RetryItems();
}

template <class Market>
void CDelayOrderIDCvt<Market>::RetryItems() {
    // The outcomes are told once the list is settled, since their handlers may ask this converter again.
    std::vector<CvtOutcome> outcomes;
    std::erase_if(m_items, [&](const auto& item) {
        const INT64 orderId = AskHost(item->env, item->localId);
        // The count rises only when the host still answers 0. It is 0 at the first tick and 60 at
        // the 61st, which both keep the item; at the 62nd it is 61 and the item is given up, after
        // about 6.2 seconds.
        if (orderId == 0 && item->retry++ <= kRetryLimit) return false;
        outcomes.push_back({item->env, item->localId, orderId});
        return true;
    });
    // Stopped before the handlers are told: one that queues a new id then finds m_nTimerEvent 0
    // and starts the timer again.
    if (m_items.empty() && m_nTimerEvent != 0) {
        m_timerWnd.StopTimer(m_nTimerEvent);
        m_nTimerEvent = 0;
    }
    for (const CvtOutcome& outcome : outcomes) {
        // Checked on each round, since a handler may call Clear, which nulls the target.
        if (m_pNotify == nullptr) break;
        m_pNotify->OnOrderIDCvt(outcome.orderId != 0 ? kFound : kGivenUp, outcome.env, outcome.localId,
                                outcome.orderId);
    }
}

template <class Market>
void CDelayOrderIDCvt<Market>::Clear() {
    m_pTrade = nullptr;
    m_pNotify = nullptr;
    m_timerWnd.Destroy();
    m_nTimerEvent = 0;
    m_items.clear();
}

template class CDelayOrderIDCvt<HKTrade>;
template class CDelayOrderIDCvt<USTrade>;
