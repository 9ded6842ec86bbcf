#include "selvane/trade/PluginPushOrder.h"

#include <tuple>

#include "selvane/trade/TradeRecordFill.h"

template <class Market>
bool CPluginPushOrder<Market>::SameOrder(const Item& a, const Item& b) {
    const auto fields = [](const Item& item) {
        return std::tie(item.EnvType, item.OrderID, item.OrderType, item.OrderSide, item.Status, item.Price,
                        item.Qty, item.DealtQty, item.DealtAvgPrice, item.SubmitedTime, item.UpdatedTime,
                        item.ErrCode, item.StockCode, item.StockName);
    };
    return fields(a) == fields(b);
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
    item.OrderID = order->OrderID;
    FillOrderFields<Market>(*order, item);
    const INT64 orderId = item.OrderID;
    const bool final = IsFinalStatus<Market>(item.Status);
    auto pushed = m_lastPushed.Share(orderId, item);
    for (const SOCKET socket : sockets) {
        auto& last = m_lastPushed.Slot(socket, orderId);
        if (last == nullptr) {
            last = pushed;
        } else if (last == pushed || SameOrder(last->item, pushed->item)) {
            continue;
        } else if (final) {
            m_lastPushed.Erase(socket, orderId);
        } else {
            last = pushed;
        }
        m_lastPushed.Send(*m_pServer, socket, *pushed);
    }
    pushed.reset();
    m_lastPushed.ForgetUnshared(orderId);
}

template <class Market>
void CPluginPushOrder<Market>::NotifySocketClosed(SOCKET socket) {
    m_lastPushed.EraseSocket(socket);
}

template class CPluginPushOrder<HKTrade>;
template class CPluginPushOrder<USTrade>;
