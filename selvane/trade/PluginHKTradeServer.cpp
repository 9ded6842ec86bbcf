#include "selvane/trade/PluginHKTradeServer.h"

#include "selvane/trade/Manage_SecurityNum.h"

namespace {
using Server = CPluginHKTradeServer;
}  // namespace

constexpr TradeRoute<Server> Server::kRoutes[11] = {
    {6003, &EnterTradeHandler<&Server::m_placeOrder, Server>},
    {6004, &EnterTradeHandler<&Server::m_setOrderStatus, Server>},
    {6005, &EnterTradeHandler<&Server::m_changeOrder, Server>},
    {6006, &EnterTradeHandler<&Server::m_unlockTrade, Server>},
    {6007, &EnterTradeHandler<&Server::m_queryAccInfo, Server>},
    {6008, &EnterTradeHandler<&Server::m_queryOrder, Server>},
    {6009, &EnterTradeHandler<&Server::m_queryPosition, Server>},
    {6010, &EnterTradeHandler<&Server::m_queryDeal, Server>},
    {6011, &EnterTradeHandler<&Server::m_queryHisOrder, Server>},
    {6012, &EnterTradeHandler<&Server::m_queryHisDeal, Server>},
    {6100, &EnterTradeHandler<&Server::m_subOrderDeal, Server>},
};
static_assert(RoutesCoverTable(Server::kRoutes, 6003, 6999), "every served number has its handler");

void Server::NotifySocketClosed(SOCKET socket) {
    CTradeServer::NotifySocketClosed(socket);
    Manage_SecurityNum::GetInstance()->RemoveSocket(socket);
}

void Server::OnUnlockTrade(int cookie, int result, INT64 err) {
    const auto batch = BatchSends();
    const SOCKET socket = TakeUnlockAnswer(cookie, result, err);
    if (socket == INVALID_SOCKET) return;
    m_unlockTrade.OnUnlockTradeResult(cookie, result, err);
    m_subOrderDeal.OnUnlockResult(socket, result);
}

void Server::OnPlaceOrder(int env, int cookie, int svrResult, INT64 localId, int err) {
    const auto batch = BatchSends();
    m_placeOrder.OnPlaceOrderResult(env, cookie, svrResult, localId, err);
}

void Server::OnOrderUpdate(int env, const HostOrderRecord* order) {
    const auto batch = BatchSends();
    m_subOrderDeal.OnOrderUpdate(env, order);
}

void Server::OnSetOrderStatus(int env, int cookie, int svrResult, INT64 orderId, int err) {
    const auto batch = BatchSends();
    m_setOrderStatus.OnSetOrderStatusResult(env, cookie, svrResult, orderId, err);
}

void Server::OnChangeOrder(int env, int cookie, int svrResult, INT64 orderId, int err) {
    const auto batch = BatchSends();
    m_changeOrder.OnChangeOrderResult(env, cookie, svrResult, orderId, err);
}

void Server::OnQueryOrderList(int env, int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    m_queryOrder.OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryDealList(int env, int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    m_queryDeal.OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryAccInfo(int env, int cookie, const HostAccInfoRecord* info, int err) {
    const auto batch = BatchSends();
    m_queryAccInfo.OnQueryResult(env, cookie, info, err);
}

void Server::OnQueryPositionList(int env, int cookie, int count, const HostPositionRecord* items) {
    const auto batch = BatchSends();
    m_queryPosition.OnQueryResult(env, cookie, count, items);
}

void Server::OnDealUpdate(int env, const HostDealRecord* deal) {
    const auto batch = BatchSends();
    m_subOrderDeal.OnDealUpdate(env, deal);
}

void Server::OnQueryHisOrderList(int env, int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    m_queryHisOrder.OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryHisDealList(int env, int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    m_queryHisDeal.OnQueryResult(env, cookie, count, items);
}
