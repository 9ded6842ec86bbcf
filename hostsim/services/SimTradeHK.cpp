#include "hostsim/services/SimTradeHK.h"

#include "hostsim/recording/CallNote.h"

namespace hostsim {

SimTradeHK::SimTradeHK(CallRecorder& recorder) : m_recorder(recorder) {}

void SimTradeHK::Note(const char* operation, std::initializer_list<long long> numbers) {
    NoteCall(m_recorder, operation, numbers);
}

// Passwords are never recorded.
bool SimTradeHK::UnlockTrade(int*, const wchar_t*, const wchar_t*) {
    Note("IHostTrade_HK::UnlockTrade", {});
    return false;
}

bool SimTradeHK::PlaceOrder(int env, int*, int orderType, int orderSide, const wchar_t*, INT64 price,
                            INT64 qty, int*) {
    Note("IHostTrade_HK::PlaceOrder", {env, orderType, orderSide, price, qty});
    return false;
}

bool SimTradeHK::GetOrderStatus(int env, INT64 orderId, int*) {
    Note("IHostTrade_HK::GetOrderStatus", {env, orderId});
    return false;
}

bool SimTradeHK::GetOrderInfo(int env, INT64 orderId, HostOrderRecord*) {
    Note("IHostTrade_HK::GetOrderInfo", {env, orderId});
    return false;
}

bool SimTradeHK::SetOrderStatus(int env, int*, INT64 orderId, int status, int*) {
    Note("IHostTrade_HK::SetOrderStatus", {env, orderId, status});
    return false;
}

bool SimTradeHK::ChangeOrder(int env, int*, INT64 orderId, INT64 price, INT64 qty, int*) {
    Note("IHostTrade_HK::ChangeOrder", {env, orderId, price, qty});
    return false;
}

void SimTradeHK::Reserved_6() {
    Note("IHostTrade_HK::Reserved_6", {});
}

void SimTradeHK::GetErrDesc(INT64 err, wchar_t*) {
    Note("IHostTrade_HK::GetErrDesc", {err});
}

bool SimTradeHK::QueryOrderList(int env, int*, const wchar_t*, const wchar_t*) {
    Note("IHostTrade_HK::QueryOrderList", {env});
    return false;
}

bool SimTradeHK::QueryDealList(int env, int*) {
    Note("IHostTrade_HK::QueryDealList", {env});
    return false;
}

bool SimTradeHK::QueryAccInfo(int env, int*) {
    Note("IHostTrade_HK::QueryAccInfo", {env});
    return false;
}

bool SimTradeHK::QueryPositionList(int env, int*) {
    Note("IHostTrade_HK::QueryPositionList", {env});
    return false;
}

INT64 SimTradeHK::GetSvrOrderID(int env, INT64 localId) {
    Note("IHostTrade_HK::GetSvrOrderID", {env, localId});
    return 0;
}

bool SimTradeHK::GetOrderDeals(int env, INT64 orderId, HostDealRecord**, int* count) {
    Note("IHostTrade_HK::GetOrderDeals", {env, orderId});
    if (count != nullptr) {
        *count = 0;
    }
    return false;
}

void SimTradeHK::GetServerTime(INT64*) {
    Note("IHostTrade_HK::GetServerTime", {});
}

bool SimTradeHK::QueryHisOrderList(int env, int*, const wchar_t*, const wchar_t*, int*) {
    Note("IHostTrade_HK::QueryHisOrderList", {env});
    return false;
}

bool SimTradeHK::QueryHisDealList(int env, int*, const wchar_t*, const wchar_t*, int*) {
    Note("IHostTrade_HK::QueryHisDealList", {env});
    return false;
}

bool SimTradeHK::GetOrderIDList(int env, INT64*, int* count) {
    Note("IHostTrade_HK::GetOrderIDList", {env});
    if (count != nullptr) {
        *count = 0;
    }
    return false;
}

}  // namespace hostsim
