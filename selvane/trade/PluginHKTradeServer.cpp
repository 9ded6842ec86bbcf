/*
 * Takes the host's answers and events for HK trading and passes each to a handler obtained through
 * Get. Answers go to the handler of the request kind, which is given the host's cookie; order and
 * deal events carry no cookie and go to CPluginSubHKOrderDeal, which finds the receivers by
 * environment and order id. The host callbacks hold the object from BatchSends() in a local until
 * they return, so it must be taken before the handler is called. An unlock answer is the one that
 * reaches two handlers.
 */
#include "selvane/trade/PluginHKTradeServer.h"

#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeProtocols.h"

namespace {
using Server = CPluginHKTradeServer;
}  // namespace

void Server::NotifySocketClosed(SOCKET socket) {
    CTradeServerBase::NotifySocketClosed(socket);
    // Without this, a new connection that gets the same socket value could still count as
    // unlocked.
    Manage_SecurityNum::GetInstance()->RemoveSocket(socket);
}

void Server::OnUnlockTrade(int cookie, int result, INT64 err) {
    const auto batch = BatchSends();
    // INVALID_SOCKET means there is no connection to answer, so neither handler hears of the
    // result.
    const SOCKET socket = TakeUnlockAnswer(cookie, result, err);
    if (socket == INVALID_SOCKET) return;
    Get<CPluginUnlockTrade>().OnUnlockTradeResult(cookie, result, err);
    // Runs last because it releases waiting subscriptions only if the registry already shows the
    // socket as unlocked.
    Get<CPluginSubHKOrderDeal>().OnUnlockResult(socket, result);
}

void Server::OnPlaceOrder(int env, int cookie, int svrResult, INT64 localId, int err) {
    const auto batch = BatchSends();
    Get<CPluginPlaceOrder_HK>().OnPlaceOrderResult(env, cookie, svrResult, localId, err);
}

void Server::OnOrderUpdate(int env, const HostOrderRecord* order) {
    const auto batch = BatchSends();
    Get<CPluginSubHKOrderDeal>().OnOrderUpdate(env, order);
}

void Server::OnSetOrderStatus(int env, int cookie, int svrResult, INT64 orderId, int err) {
    const auto batch = BatchSends();
    // orderId is passed on but the handler does not use it; the cookie alone ties the answer to
    // its request.
    Get<CPluginSetOrderStatus_HK>().OnSetOrderStatusResult(env, cookie, svrResult, orderId, err);
}

void Server::OnChangeOrder(int env, int cookie, int svrResult, INT64 orderId, int err) {
    const auto batch = BatchSends();
    Get<CPluginChangeOrder_HK>().OnChangeOrderResult(env, cookie, svrResult, orderId, err);
}

void Server::OnQueryOrderList(int env, int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKOrder>().OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryDealList(int env, int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKDeal>().OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryAccInfo(int env, int cookie, const HostAccInfoRecord* info, int err) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKAccInfo>().OnQueryResult(env, cookie, info, err);
}

void Server::OnQueryPositionList(int env, int cookie, int count, const HostPositionRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKPosition>().OnQueryResult(env, cookie, count, items);
}

void Server::OnDealUpdate(int env, const HostDealRecord* deal) {
    const auto batch = BatchSends();
    Get<CPluginSubHKOrderDeal>().OnDealUpdate(env, deal);
}

void Server::OnQueryHisOrderList(int env, int cookie, int count, const HostOrderRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKHisOrder>().OnQueryResult(env, cookie, count, items);
}

void Server::OnQueryHisDealList(int env, int cookie, int count, const HostDealRecord* items) {
    const auto batch = BatchSends();
    Get<CPluginQueryHKHisDeal>().OnQueryResult(env, cookie, count, items);
}
