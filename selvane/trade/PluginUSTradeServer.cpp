#include "selvane/trade/PluginUSTradeServer.h"

namespace {
using Server = CPluginUSTradeServer;
}  // namespace

constexpr TradeRoute<Server> Server::kRoutes[10] = {
    {7003, &EnterTradeHandler<&Server::m_placeOrder, Server>},
    {7004, &EnterTradeHandler<&Server::m_setOrderStatus, Server>},
    {7005, &EnterTradeHandler<&Server::m_changeOrder, Server>},
    {7007, &EnterTradeHandler<&Server::m_queryAccInfo, Server>},
    {7008, &EnterTradeHandler<&Server::m_queryOrder, Server>},
    {7009, &EnterTradeHandler<&Server::m_queryPosition, Server>},
    {7010, &EnterTradeHandler<&Server::m_queryDeal, Server>},
    {7011, &EnterTradeHandler<&Server::m_queryHisOrder, Server>},
    {7012, &EnterTradeHandler<&Server::m_queryHisDeal, Server>},
    {7100, &EnterTradeHandler<&Server::m_subOrderDeal, Server>},
};
static_assert(RoutesCoverTable(Server::kRoutes, 7003, 7999), "every served number has its handler");

void Server::OnUnlockTrade(int cookie, int result, INT64 err) {
    const auto batch = BatchSends();
    const SOCKET socket = TakeUnlockAnswer(cookie, result, err);
    if (socket != INVALID_SOCKET) m_subOrderDeal.OnUnlockResult(socket, result);
}

void Server::OnPlaceOrder(int cookie, int svrResult, INT64 localId, INT64 err) {
    const auto batch = BatchSends();
    m_placeOrder.OnPlaceOrderResult(cookie, svrResult, localId, err);
}

void Server::OnOrderUpdate(const HostOrderRecord* order) {
    const auto batch = BatchSends();
    m_subOrderDeal.OnOrderUpdate(HOST_ENV_REAL, order);
}

void Server::OnSetOrderStatus(int cookie, int svrResult, INT64 orderId, INT64 err) {
    const auto batch = BatchSends();
    m_setOrderStatus.OnSetOrderStatusResult(cookie, svrResult, orderId, err);
}

void Server::OnChangeOrder(int cookie, int svrResult, INT64 orderId, INT64 err) {
    const auto batch = BatchSends();
    m_changeOrder.OnChangeOrderResult(cookie, svrResult, orderId, err);
}

void Server::OnQueryOrderList(int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    m_queryOrder.OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnQueryDealList(int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    m_queryDeal.OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnQueryAccInfo(int cookie, const HostAccInfoRecord* info, int err) {
    const auto batch = BatchSends();
    m_queryAccInfo.OnQueryResult(HOST_ENV_REAL, cookie, info, err);
}

void Server::OnQueryPositionList(int cookie, int count, const HostPositionRecord* items) {
    const auto batch = BatchSends();
    m_queryPosition.OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnDealUpdate(const HostDealRecord* deal) {
    const auto batch = BatchSends();
    m_subOrderDeal.OnDealUpdate(HOST_ENV_REAL, deal);
}

void Server::OnQueryHisOrderList(int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    m_queryHisOrder.OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnQueryHisDealList(int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    m_queryHisDeal.OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}
