#pragma once
// IHostTrade_HK of the simulated host. The simulated broker is not there yet: every request is refused
// (false), reads find nothing, and no callback follows.
#include "hostsim/recording/CallRecorder.h"
#include "selvane/hostapi/IHostTrade_HK.h"

namespace hostsim {

class SimTradeHK : public IHostTrade_HK {
public:
    explicit SimTradeHK(CallRecorder& recorder);
    virtual ~SimTradeHK() = default;

    bool UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) override;
    bool PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                    INT64 qty, int* err) override;
    bool GetOrderStatus(int env, INT64 orderId, int* status) override;
    bool GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) override;
    bool SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) override;
    bool ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override;
    void Reserved_6() override;
    void GetErrDesc(INT64 err, wchar_t* text) override;
    bool QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) override;
    bool QueryDealList(int env, int* cookie) override;
    bool QueryAccInfo(int env, int* cookie) override;
    bool QueryPositionList(int env, int* cookie) override;
    INT64 GetSvrOrderID(int env, INT64 localId) override;
    bool GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) override;
    void GetServerTime(INT64* time) override;
    bool QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                           int* err) override;
    bool QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                          int* err) override;
    bool GetOrderIDList(int env, INT64* ids, int* count) override;

private:
    void Note(const char* operation, std::initializer_list<long long> numbers);

    CallRecorder& m_recorder;
};

}  // namespace hostsim
