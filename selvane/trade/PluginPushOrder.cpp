/*
 * Pushes an order's state to the connections whose last pushed state differs. The state becomes
 * one item and one digest for all receivers, and the digest kept per connection and order decides
 * who is skipped. There is no timer here: entries go when a final state follows an earlier one, or
 * when the connection closes.
 */
#include "selvane/trade/PluginPushOrder.h"

#include "selvane/trade/TradeRecordFill.h"

template <class Market>
std::uint64_t CPluginPushOrder<Market>::Digest(const Item& item) {
    // Every field that should trigger a push when it changes must be added here, since the digest
    // is all that is compared.
    PushDigest digest;
    digest.Add(item.EnvType).Add(item.OrderID).Add(item.OrderType).Add(item.OrderSide).Add(item.Status);
    digest.Add(item.Price).Add(item.Qty).Add(item.DealtQty).Add(item.DealtAvgPrice).Add(item.SubmitedTime);
    digest.Add(item.UpdatedTime).Add(item.ErrCode).Add(item.StockCode).Add(item.StockName);
    return digest.Value();
}

template <class Market>
void CPluginPushOrder<Market>::Init(CTradeServerBase<Market>* server, Trade* trade) {
    m_pServer = server;
    m_pTrade = trade;
}

template <class Market>
void CPluginPushOrder<Market>::UnInit() {
    m_pServer = nullptr;
    m_pTrade = nullptr;
}

template <class Market>
void CPluginPushOrder<Market>::PushOrder(const HostOrderRecord* order, int env, SOCKET socket) {
    PushOrder(order, env, std::span<const SOCKET>(&socket, 1));
}

template <class Market>
void CPluginPushOrder<Market>::PushOrder(const HostOrderRecord* order, int env,
                                         std::span<const SOCKET> sockets) {
    if (m_pServer == nullptr || order == nullptr || sockets.empty()) return;
    Item& item = m_scratch;
    item.EnvType = env;
    // Set by hand before the digest is taken, as FillOrderFields is not relied on for the id;
    // OrderReply in the place-order handler does the same.
    item.OrderID = order->OrderID;
    FillOrderFields<Market>(*order, item);
    const INT64 orderId = item.OrderID;
    const bool final = IsFinalStatus<Market>(item.Status);
    const std::uint64_t digest = Digest(item);
    auto& newest = m_lastPushed.Share(orderId, digest);
    for (const SOCKET socket : sockets) {
        const std::uint64_t last = m_lastPushed.Last(socket, orderId);
        if (last == digest) continue;
        // A last of 0 means nothing is kept for this connection. If an earlier state is kept and
        // this one is final, the entry is dropped, as no further change is expected. If the first
        // state pushed is already final, it is stored, so that a repeat is skipped.
        if (last != 0 && final) {
            m_lastPushed.Erase(socket, orderId);
        } else {
            m_lastPushed.Store(socket, orderId, newest);
        }
        m_lastPushed.Send(*m_pServer, socket, newest, item);
    }
    m_lastPushed.ForgetUnheld(orderId);
}

template <class Market>
void CPluginPushOrder<Market>::NotifySocketClosed(SOCKET socket) {
    m_lastPushed.EraseSocket(socket);
}

template class CPluginPushOrder<HKTrade>;
template class CPluginPushOrder<USTrade>;
