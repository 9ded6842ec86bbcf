#pragma once
// IHostQuoteRequest of the simulated host. Closed connections are recorded; subscriptions and pulls are
// refused with result 1 until the simulated market serves them.
#include "hostsim/recording/CallRecorder.h"
#include "selvane/hostapi/IHostQuoteRequest.h"

namespace hostsim {

class SimQuoteRequest : public IHostQuoteRequest {
public:
    static constexpr int kRefused = 1;

    explicit SimQuoteRequest(CallRecorder& recorder);
    virtual ~SimQuoteRequest() = default;

    int SubscribeBasicPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                            SOCKET socket) override;
    int SubscribeGearPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                           SOCKET socket) override;
    int SubscribeTicker(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                        SOCKET socket) override;
    int SubscribeRTData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                        SOCKET socket) override;
    int SubscribeKLData(const GUID* plugin, const wchar_t* code, int market, bool subscribe, int stockSubType,
                        SOCKET socket) override;
    int SubscribeBrokerQueue(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                             SOCKET socket) override;
    int RequestRTData(const GUID* plugin, int* cookie, const wchar_t* code, int market) override;
    int RequestKLData(const GUID* plugin, int* cookie, const wchar_t* code, int market, int klType) override;
    int RequestSnapshot(const GUID* plugin, const INT64* stockIds, int count, int* cookie) override;
    void CancelSnapshot(int cookie) override;
    void NotifySocketClosed(const GUID* plugin, SOCKET socket) override;
    int RequestPlatesetIDs(const GUID* plugin, INT64 platesetId, int* cookie) override;
    int RequestPlateSubIDs(const GUID* plugin, INT64 plateId, int* cookie) override;
    void SwitchUser(INT64 userId, const char* passwordMD5) override;
    int RequestHisKLPoints(const GUID* plugin, const INT64* stockIds, int stockCount,
                           const wchar_t* const* timePoints, int timePointCount, int klType, int rehabType,
                           int noDataMode, int maxKLNum, int* cookie) override;

private:
    CallRecorder& m_recorder;
};

}  // namespace hostsim
