/*
 * Passes the host's US trade answers and events to the handler that owns each kind. An answer
 * carries the cookie the host wrote into the queued request, and the query handlers use it to find
 * that request, dropping an answer that matches none. The US callbacks name no environment, so the
 * real one is filled in where a handler expects it. Each callback holds its batch object in a
 * named local, which keeps it alive until the handler has returned.
 */
#include "selvane/trade/PluginUSTradeServer.h"

#include "selvane/trade/TradeProtocols.h"

namespace {
using Server = CPluginUSTradeServer;
}  // namespace

void Server::OnUnlockTrade(int cookie, int result, INT64 err) {
    const auto batch = BatchSends();
    const SOCKET socket = TakeUnlockAnswer(cookie, result, err);
    // The subscription handler knows connections, not cookies, so the socket must be taken first;
    // without one nothing is passed on. A failed result is forwarded too.
    if (socket != INVALID_SOCKET) Get<CPluginSubUSOrderDeal>().OnUnlockResult(socket, result);
}

void Server::OnPlaceOrder(int cookie, int svrResult, INT64 localId, INT64 err) {
    const auto batch = BatchSends();
    Get<CPluginPlaceOrder_US>().OnPlaceOrderResult(cookie, svrResult, localId, err);
}

void Server::OnOrderUpdate(const HostOrderRecord* order) {
    const auto batch = BatchSends();
    Get<CPluginSubUSOrderDeal>().OnOrderUpdate(HOST_ENV_REAL, order);
}

void Server::OnSetOrderStatus(int cookie, int svrResult, INT64 orderId, INT64 err) {
    const auto batch = BatchSends();
    Get<CPluginSetOrderStatus_US>().OnSetOrderStatusResult(cookie, svrResult, orderId, err);
}

void Server::OnChangeOrder(int cookie, int svrResult, INT64 orderId, INT64 err) {
    const auto batch = BatchSends();
    Get<CPluginChangeOrder_US>().OnChangeOrderResult(cookie, svrResult, orderId, err);
}

void Server::OnQueryOrderList(int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSOrder>().OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnQueryDealList(int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSDeal>().OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

// A null info still gets a reply, with zero figures, and a nonzero err is set beside them.
void Server::OnQueryAccInfo(int cookie, const HostAccInfoRecord* info, int err) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSAccInfo>().OnQueryResult(HOST_ENV_REAL, cookie, info, err);
}

void Server::OnQueryPositionList(int cookie, int count, const HostPositionRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSPosition>().OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnDealUpdate(const HostDealRecord* deal) {
    const auto batch = BatchSends();
    Get<CPluginSubUSOrderDeal>().OnDealUpdate(HOST_ENV_REAL, deal);
}

// No error code arrives here: a null items or a count of 0 is answered with an empty list.
void Server::OnQueryHisOrderList(int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSHisOrder>().OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}

void Server::OnQueryHisDealList(int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryUSHisDeal>().OnQueryResult(HOST_ENV_REAL, cookie, count, items);
}
