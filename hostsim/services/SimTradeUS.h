#pragma once
// IHostTrade_US of the simulated host. The simulated broker is not there yet: every request is refused
// (false), reads find nothing, and no callback follows.
#include "hostsim/recording/CallRecorder.h"
#include "selvane/hostapi/IHostTrade_US.h"

namespace hostsim {

class SimTradeUS : public IHostTrade_US {
public:
    explicit SimTradeUS(CallRecorder& recorder);
    virtual ~SimTradeUS() = default;

    bool PlaceOrder(int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price, INT64 qty,
                    int* err) override;
    bool SetOrderStatus(int* cookie, INT64 orderId, int status) override;
    bool ChangeOrder(int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override;
    void GetErrDesc(INT64 err, wchar_t* text) override;
    bool QueryOrderList(int* cookie, const wchar_t* startTime, const wchar_t* endTime) override;
    bool QueryDealList(int* cookie) override;
    bool QueryAccInfo(int* cookie) override;
    bool QueryPositionList(int* cookie) override;
    INT64 GetSvrOrderID(INT64 localId) override;
    bool GetOrderStatus(INT64 orderId, int* status) override;
    bool GetOrderInfo(INT64 orderId, HostOrderRecord* out) override;
    bool GetOrderDeals(INT64 orderId, HostDealRecord** buffer, int* count) override;
    void GetServerTime(INT64* time) override;
    bool QueryHisOrderList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override;
    bool QueryHisDealList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override;
    bool GetOrderIDList(INT64* ids, int* count) override;

private:
    void Note(const char* operation, std::initializer_list<long long> numbers);

    CallRecorder& m_recorder;
};

}  // namespace hostsim
