#pragma once
// The order and deal subscription, HK (6100) and US (7100): a connection subscribes to chosen orders or
// to every order and deal of an environment, optionally with the current state pushed at once, and the
// host's order and deal events are fanned out to exactly the connections that subscribed. A subscription
// that arrives before the connection is unlocked waits up to 3 s for the unlock, kept by CWaitingRequests
// under its connection. Orders that are final for a minute are forgotten by a 30 s sweep. Window thread.
#include <json/value.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/MsgHandlerEventInterface.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/service/WaitingRequests.h"
#include "selvane/trade/OrderDealTraits.h"
#include "selvane/trade/PluginPushDeal.h"
#include "selvane/trade/PluginPushOrder.h"
#include "selvane/trade/TradeServerBase.h"

// Server order ids in decimal, separated by ","; empty pieces are skipped.
std::vector<INT64> ParseOrderIDList(const std::string& text);

template <class Market>
class CPluginSubOrderDeal : public CTimerWndInterface, public CMsgHandlerEventInterface {
public:
    using Trade = typename Market::Trade;
    using Traits = OrderDealTraits<Market>;
    using Req = typename Traits::Sub::Req;
    using Ret = typename Traits::Sub::Ret;
    using Protocols = ProtocolRows<typename Traits::Sub>;

    static constexpr int TIMER_EVENT_ORDER_SWEEP = 356;
    static constexpr UINT kSweepPeriodMs = 30000;
    static constexpr UINT kUnlockCheckMs = 500;
    static constexpr UINT64 kUnlockWaitSec = 3;

    CPluginSubOrderDeal() = default;
    CPluginSubOrderDeal(const CPluginSubOrderDeal&) = delete;
    CPluginSubOrderDeal& operator=(const CPluginSubOrderDeal&) = delete;
    ~CPluginSubOrderDeal() override { UnInit(); }

    // All four are needed. Starts the sweep.
    bool Init(CTradeServerBase<Market>* server, Trade* trade, CPluginPushOrder<Market>* orderPush,
              CPluginPushDeal<Market>* dealPush);
    // Parked subscriptions go without a reply.
    void UnInit();
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // From the server's unlock answer: a successful unlock runs the connection's parked subscriptions.
    void OnUnlockResult(SOCKET socket, int result);
    // The host's events; env is the environment they belong to (always 0 in the US).
    void OnOrderUpdate(int env, const HostOrderRecord* order);
    void OnDealUpdate(int env, const HostDealRecord* deal);
    void NotifySocketClosed(SOCKET socket);

    void OnTimeEvent(int nEventID) override;
    void OnMsgEvent(int, int, int) override {}

private:
    // A subscription waiting for its connection's unlock, filed under the connection. It is timed by the
    // host's clock, in seconds, not by the tick count of the list's time-out rule.
    struct ParkedReq {
        Req req;
        INT64 parkTime = 0;
    };
    static constexpr std::size_t kKeptParked = 16;
    using Parked = CWaitingRequests<ParkedReq, SOCKET, kKeptParked>;
    // A connection subscribed to one order of one environment.
    struct OrderSub {
        INT64 orderId;
        int env;
        SOCKET socket;
        auto operator<=>(const OrderSub&) const = default;
    };
    using OrderKey = std::pair<INT64, int>;  // order id, environment

    void Subscribe(const Req& req, SOCKET socket);
    void SubscribeAll(const Req& req, SOCKET socket);
    bool SubscribeOrderID(SOCKET socket, int env, INT64 orderId, bool subOrder, bool subDeal, bool firstPush);
    void PushCurOrder(SOCKET socket, int env, INT64 orderId);
    void PushOrderDeals(SOCKET socket, int env, INT64 orderId);
    void ReplySubResult(SOCKET socket, const Req& req, const std::string& subOrderSuc,
                        const std::string& subDealSuc);
    // A reply that is the request's header alone with the given error.
    void ReplyHeaderOnly(SOCKET socket, const Req& req, INT64 code, std::string_view desc);
    void SendReply(SOCKET socket, Ret& ret);
    static void Subscribers(const std::map<SOCKET, int>& all, const std::set<OrderSub>& subs, int env,
                            INT64 orderId, std::vector<SOCKET>& sockets);
    // The subscriptions of one order of one environment.
    static auto OrderSubRange(const std::set<OrderSub>& subs, int env, INT64 orderId)
        -> std::pair<typename std::set<OrderSub>::const_iterator,
                     typename std::set<OrderSub>::const_iterator>;
    // Valid until the next call of either.
    const std::vector<SOCKET>& GetOrderSubSockets(int env, INT64 orderId);
    const std::vector<SOCKET>& GetDealSubSockets(int env, INT64 orderId);
    void Unwatch(std::set<OrderSub>& subs, const std::set<OrderSub>& otherSubs, int env, INT64 orderId);
    void UnwatchOrderSubs(int env, INT64 orderId);
    void UnwatchDealSubs(int env, INT64 orderId);
    void CheckParkedReq();
    void SweepWatchedOrders();
    INT64 ServerTime(INT64 preset) const;
    bool IsReady() const;

    CTradeServerBase<Market>* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    CPluginPushOrder<Market>* m_pOrderPush = nullptr;
    CPluginPushDeal<Market>* m_pDealPush = nullptr;
    bool m_bSweepRunning = false;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;
    Parked m_parked{m_timerWnd, kUnlockCheckMs};
    std::set<OrderSub> m_orderSubs;
    std::set<OrderSub> m_dealSubs;
    std::set<OrderKey> m_watchedOrders;
    std::map<SOCKET, int> m_allOrderSubs;  // connection -> environment
    std::map<SOCKET, int> m_allDealSubs;
    std::vector<SOCKET> m_fanOut;  // the connections of the event being fanned out
    // The deals of the order being first pushed; kept for its room, as every order of a day may be asked.
    std::vector<HostDealRecord> m_dealBuffer;
};
using CPluginSubHKOrderDeal = CPluginSubOrderDeal<HKTrade>;
using CPluginSubUSOrderDeal = CPluginSubOrderDeal<USTrade>;
