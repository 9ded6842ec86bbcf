#include "selvane/trade/PluginPushOrder.h"

#include <tuple>

#include "selvane/trade/TradePush.h"
#include "selvane/trade/TradeRecordFill.h"

namespace {

template <class Item>
auto OrderFields(const Item& item) {
    return std::tie(item.EnvType, item.OrderID, item.OrderType, item.OrderSide, item.Status, item.Price,
                    item.Qty, item.DealtQty, item.DealtAvgPrice, item.SubmitedTime, item.UpdatedTime,
                    item.ErrCode, item.StockCode, item.StockName);
}

}  // namespace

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
    if (m_pServer == nullptr || order == nullptr) return;
    Item item;
    item.EnvType = env;
    item.OrderID = order->OrderID;
    FillOrderFields<Market>(*order, item);
    const auto key = std::make_pair(item.OrderID, socket);
    if (const auto last = m_lastPushed.find(key); last != m_lastPushed.end()) {
        if (OrderFields(last->second) == OrderFields(item)) return;
        if (IsFinalStatus<Market>(item.Status)) {
            m_lastPushed.erase(last);
        } else {
            last->second = item;
        }
    } else {
        m_lastPushed.emplace(key, item);
    }
    SendTradePush<typename OrderDealTraits<Market>::OrderPush>(*m_pServer, socket, item);
}

template <class Market>
void CPluginPushOrder<Market>::NotifySocketClosed(SOCKET socket) {
    std::erase_if(m_lastPushed, [socket](const auto& entry) { return entry.first.second == socket; });
}

template class CPluginPushOrder<HKTrade>;
template class CPluginPushOrder<USTrade>;
