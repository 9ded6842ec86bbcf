#pragma once
// Turns a local order id into the server order id: asks the host at once and, while the host does not know
// it yet, again every 100 ms until it does or the retries run out; either way the owning handler hears of
// it through its notify interface. Each handler that needs conversions holds its own converter.
// Window thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/trade/TradeMarket.h"

// result 0: found, orderId is the server order id; -1: given up, orderId 0.
template <class Market>
class IOrderIDCvtNotify {
public:
    virtual void OnOrderIDCvt(int result, int env, INT64 localId, INT64 orderId) = 0;

protected:
    ~IOrderIDCvtNotify() = default;
};
using IOrderIDCvtNotify_HK = IOrderIDCvtNotify<HKTrade>;
using IOrderIDCvtNotify_US = IOrderIDCvtNotify<USTrade>;

struct OrderIDCvtItem {
    std::int32_t env = 0;
    INT64 localId = 0;
    std::int32_t retry = 0;
};

template <class Market>
class CDelayOrderIDCvt : public CTimerWndInterface {
public:
    using Trade = typename Market::Trade;

    static constexpr int TIMER_EVENT_ORDERID_CVT = 8;
    static constexpr UINT kRetryPeriodMs = 100;
    // An item whose retry count was this or less before a tick keeps waiting.
    static constexpr std::int32_t kRetryLimit = 60;

    CDelayOrderIDCvt() = default;
    CDelayOrderIDCvt(const CDelayOrderIDCvt&) = delete;
    CDelayOrderIDCvt& operator=(const CDelayOrderIDCvt&) = delete;
    ~CDelayOrderIDCvt() override { Clear(); }

    void SetHost(Trade* trade, IOrderIDCvtNotify<Market>* notify) {
        m_pTrade = trade;
        m_pNotify = notify;
    }

    // The server order id when the host knows it now; else 0, and the conversion is queued (not for a
    // local id of 0).
    INT64 FindSvrOrderID(int env, INT64 localId);
    // Queues an item unless one of that env and local id is queued.
    void AddItem(int env, INT64 localId);
    OrderIDCvtItem* FindItem(int env, INT64 localId);
    void OnTimeEvent(int nEventID) override;
    // Forgets host and notify target, stops the timer and frees every item.
    void Clear();

private:
    INT64 AskHost(int env, INT64 localId) const;
    void RetryItems();

    std::vector<std::unique_ptr<OrderIDCvtItem>> m_items;
    CTimerMsgWndEx m_timerWnd;
    Trade* m_pTrade = nullptr;
    IOrderIDCvtNotify<Market>* m_pNotify = nullptr;
    int m_nTimerEvent = 0;  // TIMER_EVENT_ORDERID_CVT while the timer runs
};
using CDelayOrderIDCvt_HK = CDelayOrderIDCvt<HKTrade>;
using CDelayOrderIDCvt_US = CDelayOrderIDCvt<USTrade>;
