#pragma once
// Carries what the simulated market tells the host to the plug-in's quote callbacks: update callbacks of
// subscribed stocks that moved, the push callbacks of registered pushes, market-state changes, heartbeats to
// every connection the host knows, pull answers, K-lines at time points and snapshots. It runs on the market
// clock's thread, which is the thread that called the plug-in's Init; each callback is recorded before it is
// made. Nothing is called while the plug-in is not attached.
#include "hostsim/market/MarketListener.h"
#include "hostsim/recording/CallRecorder.h"
#include "hostsim/services/PluginCallbacks.h"

namespace hostsim {

class QuoteFeed : public MarketListener {
public:
    QuoteFeed(const PluginCallbacks& callbacks, CallRecorder& recorder)
        : m_callbacks(callbacks), m_recorder(recorder) {}

    void OnDataMoved(INT64 stockId, int kind) override;
    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override;
    void OnMarketStateChanged(int market, int oldState, int newState) override;
    void OnHeartbeat(SOCKET socket, INT64 timeStamp) override;
    void OnPullAnswered(PullKind kind, int cookie, int result) override;
    void OnKLPointsAnswered(int cookie, const std::vector<HistoryBar>& bars) override;
    void OnSnapshotAnswered(int cookie, const std::vector<SnapshotRecord>& records) override;

private:
    void OnPlateListAnswered(PullKind kind, int cookie, int result);

    const PluginCallbacks& m_callbacks;
    CallRecorder& m_recorder;
};

}  // namespace hostsim
