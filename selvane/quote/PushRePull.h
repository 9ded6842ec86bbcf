#pragma once
// The re-pull of the K-line and intraday push senders: what the host did not have ready when it asked for
// a push is gathered in a set (each item once) and pulled again, one host pull per item, at most once every
// 5000 ms. Each not-ready push posts event 400; the first event only stamps the time, later ones pull once
// the 5000 ms since the stamp or the last pass have gone by. A one-shot timer covers the rest of that
// window, so that a not-ready push that no other follows is still pulled again. Window thread.
#include <cstdint>
#include <set>
#include <utility>

#include "platform/TickCount.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/service/StockIDCache.h"

// Sender provides bool CanRePull() (linked to the server) and void PullAgain(const StockKey&, const Item&).
template <class Sender, class Item>
class CPushRePull : public CMsgHandlerEventInterface, public CTimerWndInterface {
public:
    static constexpr int MSG_EVENT_PUSH_REPULL = 400;
    static constexpr int TIMER_EVENT_PUSH_REPULL = 401;
    static constexpr std::uint32_t kRePullGapMs = 5000;

    CPushRePull() = default;
    CPushRePull(const CPushRePull&) = delete;
    CPushRePull& operator=(const CPushRePull&) = delete;
    ~CPushRePull() override {
        m_timerWnd.Destroy();
        m_msgHandler.DestroyWindow();
    }

    void OnMsgEvent(int event, int, int) override {
        if (event == MSG_EVENT_PUSH_REPULL) RePullPushedStocks();
    }

    void OnTimeEvent(int event) override {
        if (event != TIMER_EVENT_PUSH_REPULL) return;
        m_timerWnd.StopTimer(TIMER_EVENT_PUSH_REPULL);
        m_timerArmed = false;
        RePullPushedStocks();
    }

protected:
    // At the sender's Init; a window made earlier is replaced.
    void CreateRePullWindows() {
        m_msgHandler.m_pEventInterface = this;
        m_msgHandler.CreateMsgWnd();
        if (m_timerWnd.GetSafeHwnd() == 0) {
            m_timerWnd.m_pTimerInterface = this;
            m_timerWnd.Create();
        }
    }

    void QueueRePull(const Item& item) {
        m_items.insert(item);
        m_msgHandler.PostEvent(MSG_EVENT_PUSH_REPULL);
    }

    // Items the cache cannot name are dropped.
    void RePullPushedStocks() {
        Sender& sender = static_cast<Sender&>(*this);
        if (!sender.CanRePull() || m_items.empty()) return;
        const std::uint32_t now = platform::GetTickCount();
        if (m_stamp == 0) {
            m_stamp = now;
            ArmTimer(kRePullGapMs);
            return;
        }
        const std::uint32_t elapsed = now - m_stamp;
        if (elapsed < kRePullGapMs) {
            ArmTimer(kRePullGapMs - elapsed);
            return;
        }
        const std::set<Item> items = std::exchange(m_items, {});
        m_stamp = now;
        for (const Item& item : items) {
            StockKey key;
            if (g_pStockIDCache != nullptr && g_pStockIDCache->FindStockKey(StockOf(item), &key))
                sender.PullAgain(key, item);
        }
    }

private:
    static INT64 StockOf(INT64 stockId) { return stockId; }
    template <class Second>
    static INT64 StockOf(const std::pair<INT64, Second>& item) {
        return item.first;
    }

    void ArmTimer(std::uint32_t ms) {
        if (!m_timerArmed) m_timerArmed = m_timerWnd.StartTimer(ms, TIMER_EVENT_PUSH_REPULL);
    }

    CMsgHandler m_msgHandler;
    CTimerMsgWndEx m_timerWnd;
    std::set<Item> m_items;
    std::uint32_t m_stamp = 0;  // of the first event 400 with something to pull, then of each pass; 0: never
    bool m_timerArmed = false;
};
