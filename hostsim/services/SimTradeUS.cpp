#include "hostsim/services/SimTradeUS.h"

#include "hostsim/recording/CallNote.h"

namespace hostsim {

SimTradeUS::SimTradeUS(CallRecorder& recorder) : m_recorder(recorder) {}

void SimTradeUS::Note(const char* operation, std::initializer_list<long long> numbers) {
    NoteCall(m_recorder, operation, numbers);
}

bool SimTradeUS::PlaceOrder(int*, int orderType, int orderSide, const wchar_t*, INT64 price, INT64 qty,
                            int*) {
    Note("IHostTrade_US::PlaceOrder", {orderType, orderSide, price, qty});
    return false;
}

bool SimTradeUS::SetOrderStatus(int*, INT64 orderId, int status) {
    Note("IHostTrade_US::SetOrderStatus", {orderId, status});
    return false;
}

bool SimTradeUS::ChangeOrder(int*, INT64 orderId, INT64 price, INT64 qty, int*) {
    Note("IHostTrade_US::ChangeOrder", {orderId, price, qty});
    return false;
}

void SimTradeUS::GetErrDesc(INT64 err, wchar_t*) {
    Note("IHostTrade_US::GetErrDesc", {err});
}

bool SimTradeUS::QueryOrderList(int*, const wchar_t*, const wchar_t*) {
    Note("IHostTrade_US::QueryOrderList", {});
    return false;
}

bool SimTradeUS::QueryDealList(int*) {
    Note("IHostTrade_US::QueryDealList", {});
    return false;
}

bool SimTradeUS::QueryAccInfo(int*) {
    Note("IHostTrade_US::QueryAccInfo", {});
    return false;
}

bool SimTradeUS::QueryPositionList(int*) {
    Note("IHostTrade_US::QueryPositionList", {});
    return false;
}

INT64 SimTradeUS::GetSvrOrderID(INT64 localId) {
    Note("IHostTrade_US::GetSvrOrderID", {localId});
    return 0;
}

bool SimTradeUS::GetOrderStatus(INT64 orderId, int*) {
    Note("IHostTrade_US::GetOrderStatus", {orderId});
    return false;
}

bool SimTradeUS::GetOrderInfo(INT64 orderId, HostOrderRecord*) {
    Note("IHostTrade_US::GetOrderInfo", {orderId});
    return false;
}

bool SimTradeUS::GetOrderDeals(INT64 orderId, HostDealRecord**, int* count) {
    Note("IHostTrade_US::GetOrderDeals", {orderId});
    if (count != nullptr) {
        *count = 0;
    }
    return false;
}

void SimTradeUS::GetServerTime(INT64*) {
    Note("IHostTrade_US::GetServerTime", {});
}

bool SimTradeUS::QueryHisOrderList(int*, const wchar_t*, const wchar_t*, int*) {
    Note("IHostTrade_US::QueryHisOrderList", {});
    return false;
}

bool SimTradeUS::QueryHisDealList(int*, const wchar_t*, const wchar_t*, int*) {
    Note("IHostTrade_US::QueryHisDealList", {});
    return false;
}

bool SimTradeUS::GetOrderIDList(INT64*, int* count) {
    Note("IHostTrade_US::GetOrderIDList", {});
    if (count != nullptr) {
        *count = 0;
    }
    return false;
}

}  // namespace hostsim
