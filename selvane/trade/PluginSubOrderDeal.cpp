/*
 * Keeps the order and deal subscriptions of client connections and fans the host's events out to
 * them. A request is either carried out at once or parked until its connection is unlocked; an
 * unlock releases it, and a timer gives it up after a while. Subscriptions cover a whole
 * environment or single orders, and the events look up both kinds to get the receivers for the
 * push objects. Orders subscribed singly are also watched, so that a second timer can end their
 * subscriptions once they are done.
 */
#include "selvane/trade/PluginSubOrderDeal.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>

#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeAge.h"

namespace {

// The error code for a parked subscription whose connection was not unlocked in time.
constexpr INT64 kUnlockAgainCode = 400;
// The error code when not one of the listed order ids could be subscribed.
constexpr INT64 kUnknownOrderCode = 505;
constexpr char kIdSeparator = ',';

INT64 LocalClock() {
    return static_cast<INT64>(std::time(nullptr));
}

const char* Flag(bool on) {
    return on ? "1" : "0";
}

}  // namespace

// Splits at commas and skips empty pieces: "12,,7," gives 12 and 7. Duplicates are kept, and the
// order of the ids is the order of the flags in the reply.
std::vector<INT64> ParseOrderIDList(const std::string& text) {
    std::vector<INT64> ids;
    const char* end = text.data() + text.size();
    for (const char* piece = text.data(); piece < end;) {
        const char* next = std::find(piece, end, kIdSeparator);
        if (next != piece) ids.push_back(CppJsonConv::ParseInt64Text(piece, next));
        // Steps over the separator only if one was found; after the last piece, next + 1 would
        // point beyond the text.
        piece = next == end ? end : next + 1;
    }
    return ids;
}

template <class Market>
bool CPluginSubOrderDeal<Market>::Init(CTradeServerBase<Market>* server, Trade* trade,
                                       CPluginPushOrder<Market>* orderPush,
                                       CPluginPushDeal<Market>* dealPush) {
    // Checked before anything is stored, so a failed Init leaves no half-set object behind.
    if (server == nullptr || trade == nullptr || orderPush == nullptr || dealPush == nullptr) return false;
    m_pServer = server;
    m_pTrade = trade;
    m_pOrderPush = orderPush;
    m_pDealPush = dealPush;
    m_timerWnd.m_pTimerInterface = this;
    m_timerWnd.Create();
    m_msgHandler.m_pEventInterface = this;
    m_msgHandler.CreateMsgWnd();
    if (!m_bSweepRunning) m_bSweepRunning = m_timerWnd.StartTimer(kSweepPeriodMs, TIMER_EVENT_ORDER_SWEEP);
    return true;
}

template <class Market>
void CPluginSubOrderDeal<Market>::UnInit() {
    m_pServer = nullptr;
    m_pTrade = nullptr;
    m_pOrderPush = nullptr;
    m_pDealPush = nullptr;
    m_timerWnd.StopTimer(TIMER_EVENT_ORDER_SWEEP);
    m_timerWnd.Destroy();
    m_msgHandler.DestroyWindow();
    m_bSweepRunning = false;
    // Parked requests end without a reply; the server pointer is already null, so none could be
    // sent.
    m_parked.Clear();
}

template <class Market>
bool CPluginSubOrderDeal<Market>::IsReady() const {
    return m_pServer != nullptr && m_pTrade != nullptr;
}

template <class Market>
INT64 CPluginSubOrderDeal<Market>::ServerTime(INT64 preset) const {
    // The preset is what the caller gets if the host does not write a time. The trade pointer must
    // not be null here.
    INT64 now = preset;
    m_pTrade->GetServerTime(&now);
    return now;
}

template <class Market>
void CPluginSubOrderDeal<Market>::SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
    if (protocol != Traits::Sub::kProtocol || socket == INVALID_SOCKET || !IsReady()) return;
    Req req;
    typename Traits::Sub::Codec codec(&req);
    // The reply to a header that does not read would carry Cookie 0, so it is never sent.
    if (!CProtoParseBase::ParseReqHead(request, req)) return;
    codec.ParseReqBody(request, req);
    // A reply needs a Cookie, so a request with Cookie 0 is dropped rather than carried out
    // unanswered.
    if (req.Protocol != Traits::Sub::kProtocol || req.Cookie == 0) return;
    if (Market::NeedsUnlock(req.EnvType) && !Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
        std::unique_ptr<typename Parked::WaitingReq> parked = m_parked.NewWaitingReq();
        parked->req = req;
        // Taken from the host's clock because CheckParkedReq measures the wait against that clock;
        // the local one is only the preset.
        parked->parkTime = ServerTime(LocalClock());
        m_parked.Add(std::move(parked), socket);
        m_parked.StartSweep();
        return;
    }
    Subscribe(req, socket);
}

template <class Market>
void CPluginSubOrderDeal<Market>::CheckParkedReq() {
    if (m_pTrade == nullptr) return;
    const INT64 now = ServerTime(Traits::kParkedCheckPresetsLocalClock ? LocalClock() : 0);
    m_parked.EraseIf([&](const typename Parked::WaitingReq& parked) {
        // The subtraction is unsigned. If now lies before parkTime, say 100 against 105, the
        // difference wraps to a huge number and the request is given up instead of staying parked.
        if (static_cast<UINT64>(now) - static_cast<UINT64>(parked.parkTime) < kUnlockWaitSec) return false;
        ReplyHeaderOnly(parked.IndexValue(), parked.req, kUnlockAgainCode, errtext::kUnlockAgain);
        return true;
    });
    m_parked.StopSweepWhenIdle();
}

template <class Market>
void CPluginSubOrderDeal<Market>::OnUnlockResult(SOCKET socket, int result) {
    // Only an unlock that the registry took as one runs the waiting subscriptions.
    if (result != 0 || !m_parked.HasUnder(socket) ||
        !Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket))
        return;
    // Copied out before the parked records are erased, so that Subscribe works on its own copies
    // and the parked list is already settled when pushes and replies go out.
    std::vector<Req> released;
    m_parked.ForEachUnder(socket,
                          [&](const typename Parked::WaitingReq& parked) { released.push_back(parked.req); });
    m_parked.EraseUnder(socket);
    m_parked.StopSweepWhenIdle();
    for (const Req& req : released) Subscribe(req, socket);
}

template <class Market>
void CPluginSubOrderDeal<Market>::Subscribe(const Req& req, SOCKET socket) {
    if (req.OrderID.empty()) {
        SubscribeAll(req, socket);
        return;
    }
    const bool subOrder = req.SubOrder != 0;
    const bool subDeal = req.SubDeal != 0;
    std::string subOrderSuc;
    std::string subDealSuc;
    int valid = 0;
    for (const INT64 orderId : ParseOrderIDList(req.OrderID)) {
        const bool ok = SubscribeOrderID(socket, req.EnvType, orderId, subOrder, subDeal, req.FirstPush != 0);
        if (ok) ++valid;
        // Both texts grow together, so testing one is enough to know whether a separator is due.
        if (!subOrderSuc.empty()) {
            subOrderSuc += kIdSeparator;
            subDealSuc += kIdSeparator;
        }
        subOrderSuc += Flag(ok && subOrder);
        subDealSuc += Flag(ok && subDeal);
    }
    if (valid > 0) {
        ReplySubResult(socket, req, subOrderSuc, subDealSuc);
        return;
    }
    ReplyHeaderOnly(socket, req, kUnknownOrderCode, errtext::kUnknownOrder);
}

// Every order and deal of the environment, with the current ones pushed first when asked.
template <class Market>
void CPluginSubOrderDeal<Market>::SubscribeAll(const Req& req, SOCKET socket) {
    const bool subOrder = req.SubOrder != 0;
    const bool subDeal = req.SubDeal != 0;
    const int env = req.EnvType;
    // A connection has one environment per kind here: subscribing again with another environment
    // replaces the first.
    if (subOrder) m_allOrderSubs[socket] = env;
    if (subDeal) m_allDealSubs[socket] = env;
    int count = 0;
    if (req.FirstPush != 0 && Market::GetOrderIDList(m_pTrade, env, nullptr, &count)) {
        // Asked again also for no orders, with a buffer that is never null: a null one asks for the count.
        const int room = std::max(count, 0);
        const auto ids = std::make_unique<INT64[]>(static_cast<std::size_t>(room));
        int filled = room;
        if (Market::GetOrderIDList(m_pTrade, env, ids.get(), &filled)) {
            // The host's second count is not relied on to fit the buffer: with room 3, a filled of
            // 5 reads 3 ids and a filled of -1 reads none.
            const int read = std::clamp(filled, 0, room);
            for (int i = 0; i < read; ++i) {
                if (subOrder) PushCurOrder(socket, env, ids[static_cast<std::size_t>(i)]);
                if (subDeal) PushOrderDeals(socket, env, ids[static_cast<std::size_t>(i)]);
            }
        }
    }
    ReplySubResult(socket, req, Flag(subOrder), Flag(subDeal));
}

template <class Market>
bool CPluginSubOrderDeal<Market>::SubscribeOrderID(SOCKET socket, int env, INT64 orderId, bool subOrder,
                                                   bool subDeal, bool firstPush) {
    int status = 0;
    // Only whether the status can be read matters; the value itself is not used. An order the host
    // cannot read is not subscribed.
    if (!Market::GetOrderStatus(m_pTrade, env, orderId, &status)) return false;
    // Subscriptions are stored under this value but looked up with the environment of the host's
    // events, so the two must agree. The first push still shows the env that was asked for.
    const int account = Market::AccountEnv(env);
    if (subOrder || subDeal) m_watchedOrders.insert({orderId, account});
    // The insert must stay ahead of firstPush in the condition, or a request without a first push
    // would not be subscribed at all. Because second is false for a subscription that already
    // exists, asking again does not push the order again.
    if (subOrder && m_orderSubs.insert({orderId, account, socket}).second && firstPush)
        PushCurOrder(socket, env, orderId);
    if (subDeal && m_dealSubs.insert({orderId, account, socket}).second && firstPush)
        PushOrderDeals(socket, env, orderId);
    return true;
}

template <class Market>
void CPluginSubOrderDeal<Market>::PushCurOrder(SOCKET socket, int env, INT64 orderId) {
    if (!IsReady()) return;
    HostOrderRecord order{};
    if (Market::GetOrderInfo(m_pTrade, env, orderId, &order)) m_pOrderPush->PushOrder(&order, env, socket);
}

template <class Market>
void CPluginSubOrderDeal<Market>::PushOrderDeals(SOCKET socket, int env, INT64 orderId) {
    if (!IsReady()) return;
    int count = 0;
    // The null buffer asks for the count alone; the second call below fetches the records.
    Market::GetOrderDeals(m_pTrade, env, orderId, nullptr, &count);
    if (count <= 0) return;
    const auto room = static_cast<std::size_t>(count);
    // The buffer only grows and is reused between calls, so the part in use is cleared next, to
    // keep an earlier order's deals from showing through.
    if (m_dealBuffer.size() < room) m_dealBuffer.resize(room);
    std::fill_n(m_dealBuffer.begin(), room, HostDealRecord{});
    HostDealRecord* buffer = m_dealBuffer.data();
    int filled = count;
    if (!Market::GetOrderDeals(m_pTrade, env, orderId, &buffer, &filled)) return;
    // Never reads more than was asked for, even if the host reports a larger number the second
    // time.
    const int read = std::clamp(filled, 0, count);
    for (int i = 0; i < read; ++i)
        m_pDealPush->PushDeal(&m_dealBuffer[static_cast<std::size_t>(i)], env, socket);
}

// The reply of a subscription made: the request's header, environment, Cookie and order ids.
template <class Market>
void CPluginSubOrderDeal<Market>::ReplySubResult(SOCKET socket, const Req& req,
                                                 const std::string& subOrderSuc,
                                                 const std::string& subDealSuc) {
    Ret ret;
    // Copies just the header part of the request; the body fields are set one by one below.
    static_cast<ProtoHead&>(ret) = static_cast<const ProtoHead&>(req);
    ret.EnvType = req.EnvType;
    ret.Cookie = req.Cookie;
    ret.OrderID = req.OrderID;
    ret.SubOrderSuc = subOrderSuc;
    ret.SubDealSuc = subDealSuc;
    SendReply(socket, ret);
}

template <class Market>
void CPluginSubOrderDeal<Market>::ReplyHeaderOnly(SOCKET socket, const Req& req, INT64 code,
                                                  std::string_view desc) {
    Ret ret;
    ProtoHead& head = ret;
    // Overwrites the whole header, so the error code and text have to be set after it.
    head = static_cast<const ProtoHead&>(req);
    head.ErrCode = code;
    head.ErrDesc = desc;
    ret.Cookie = req.Cookie;
    SendReply(socket, ret);
}

template <class Market>
void CPluginSubOrderDeal<Market>::SendReply(SOCKET socket, Ret& ret) {
    // This guard covers both kinds of reply: without a Cookie, a socket or a server, nothing is
    // sent.
    if (ret.Cookie == 0 || socket == INVALID_SOCKET || m_pServer == nullptr) return;
    typename Traits::Sub::Codec codec(nullptr, &ret);
    m_pServer->SendReply(socket, codec);
}

// The subscribers to everything of env, in connection order, then those of the order not yet listed,
// into sockets (its room is reused from event to event).
template <class Market>
void CPluginSubOrderDeal<Market>::Subscribers(const std::map<SOCKET, int>& all,
                                              const std::set<OrderSub>& subs, int env, INT64 orderId,
                                              std::vector<SOCKET>& sockets) {
    sockets.clear();
    for (const auto& [socket, subEnv] : all)
        if (subEnv == env) sockets.push_back(socket);
    // The first part is in connection order, so a binary search finds those listed already.
    const auto allEnd = static_cast<std::ptrdiff_t>(sockets.size());
    // Example: if connections 5 and 9 take everything of env, and 9 and 12 subscribed to this
    // order, the result is 5, 9, 12. Since allEnd is an offset and begin() is read anew each time,
    // the search stays valid when push_back moves the storage.
    const auto [first, last] = OrderSubRange(subs, env, orderId);
    for (auto sub = first; sub != last; ++sub)
        if (!std::binary_search(sockets.begin(), sockets.begin() + allEnd, sub->socket))
            sockets.push_back(sub->socket);
}

template <class Market>
auto CPluginSubOrderDeal<Market>::OrderSubRange(const std::set<OrderSub>& subs, int env, INT64 orderId)
    -> std::pair<typename std::set<OrderSub>::const_iterator, typename std::set<OrderSub>::const_iterator> {
    // Relies on OrderSub sorting by order id, then environment, then socket: the lowest and
    // highest socket values then enclose exactly the subscriptions of one order.
    return {subs.lower_bound({orderId, env, std::numeric_limits<SOCKET>::min()}),
            subs.upper_bound({orderId, env, std::numeric_limits<SOCKET>::max()})};
}

template <class Market>
const std::vector<SOCKET>& CPluginSubOrderDeal<Market>::GetOrderSubSockets(int env, INT64 orderId) {
    // The result is the shared m_fanOut, which the next call for orders or deals overwrites, so it
    // has to be used up before then.
    Subscribers(m_allOrderSubs, m_orderSubs, env, orderId, m_fanOut);
    return m_fanOut;
}

template <class Market>
const std::vector<SOCKET>& CPluginSubOrderDeal<Market>::GetDealSubSockets(int env, INT64 orderId) {
    Subscribers(m_allDealSubs, m_dealSubs, env, orderId, m_fanOut);
    return m_fanOut;
}

// Ends the subscriptions of one kind to the order; the order stays watched while the other kind has any.
template <class Market>
void CPluginSubOrderDeal<Market>::Unwatch(std::set<OrderSub>& subs, const std::set<OrderSub>& otherSubs,
                                          int env, INT64 orderId) {
    const auto [first, last] = OrderSubRange(subs, env, orderId);
    subs.erase(first, last);
    // Looked up in the other set, which the erase above does not touch.
    const auto [otherFirst, otherLast] = OrderSubRange(otherSubs, env, orderId);
    if (otherFirst == otherLast) m_watchedOrders.erase({orderId, env});
}

template <class Market>
void CPluginSubOrderDeal<Market>::UnwatchOrderSubs(int env, INT64 orderId) {
    Unwatch(m_orderSubs, m_dealSubs, env, orderId);
}

template <class Market>
void CPluginSubOrderDeal<Market>::UnwatchDealSubs(int env, INT64 orderId) {
    Unwatch(m_dealSubs, m_orderSubs, env, orderId);
}

template <class Market>
void CPluginSubOrderDeal<Market>::OnOrderUpdate(int env, const HostOrderRecord* order) {
    if (!IsReady() || order == nullptr) return;
    m_pOrderPush->PushOrder(order, env, GetOrderSubSockets(env, order->OrderID));
    // Comes after the push, so that the subscribers still receive the final state. Deal
    // subscriptions stay, which lets deals reported later get through; the sweep ends them.
    if (IsFinalStatus<Market>(order->Status)) UnwatchOrderSubs(env, order->OrderID);
}

template <class Market>
void CPluginSubOrderDeal<Market>::OnDealUpdate(int env, const HostDealRecord* deal) {
    if (!IsReady() || deal == nullptr) return;
    m_pDealPush->PushDeal(deal, env, GetDealSubSockets(env, deal->OrderID));
}

template <class Market>
void CPluginSubOrderDeal<Market>::SweepWatchedOrders() {
    if (m_pTrade == nullptr) return;
    const INT64 now = ServerTime(LocalClock());
    // Finished orders are collected as copies first, because unwatching erases from
    // m_watchedOrders, which would break the loop that walks it.
    std::vector<OrderKey> done;
    for (const auto& [orderId, env] : m_watchedOrders)
        if (IsOrderDoneFor<Market>(m_pTrade, env, orderId, now)) done.push_back({orderId, env});
    for (const auto& [orderId, env] : done) {
        // If both kinds exist, this call leaves the order watched for its deals, and the next one,
        // finding no order subscriptions left, removes the watch.
        UnwatchOrderSubs(env, orderId);
        UnwatchDealSubs(env, orderId);
    }
}

template <class Market>
void CPluginSubOrderDeal<Market>::OnTimeEvent(int nEventID) {
    if (nEventID == TIMER_EVENT_ORDER_SWEEP) {
        SweepWatchedOrders();
    } else if (nEventID == Parked::kSweepTimerEvent) {
        CheckParkedReq();
    }
}

template <class Market>
void CPluginSubOrderDeal<Market>::NotifySocketClosed(SOCKET socket) {
    // The sets are sorted by order id, not by socket, so they have to be searched in full.
    // Anything left behind could send pushes to a later connection with the same socket value.
    // Watched orders are not touched here; the sweep drops them when they are done.
    const auto ofSocket = [socket](const OrderSub& sub) { return sub.socket == socket; };
    std::erase_if(m_orderSubs, ofSocket);
    std::erase_if(m_dealSubs, ofSocket);
    m_allOrderSubs.erase(socket);
    m_allDealSubs.erase(socket);
    m_parked.EraseUnder(socket);
    m_parked.StopSweepWhenIdle();
}

template class CPluginSubOrderDeal<HKTrade>;
template class CPluginSubOrderDeal<USTrade>;
