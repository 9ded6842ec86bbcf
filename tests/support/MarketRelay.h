#pragma once
// Stands between the simulated market and a feed to the plug-in's callbacks, so that a test or benchmark
// can watch what the market reports on the window thread: every report is handed on unchanged, and a
// subclass overrides the reports it watches and calls the relay's own.
#include <vector>

#include "hostsim/market/MarketListener.h"
#include "hostsim/services/QuoteFeed.h"

namespace testsupport {

class MarketRelay : public hostsim::MarketListener {
public:
    explicit MarketRelay(hostsim::QuoteFeed& feed) : m_feed(feed) {}

    void OnDataMoved(INT64 stockId, int kind) override { m_feed.OnDataMoved(stockId, kind); }
    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override {
        m_feed.OnPushDue(socket, stockId, pushType);
    }
    void OnMarketStateChanged(int market, int oldState, int newState) override {
        m_feed.OnMarketStateChanged(market, oldState, newState);
    }
    void OnHeartbeat(SOCKET socket, INT64 timeStamp) override { m_feed.OnHeartbeat(socket, timeStamp); }
    void OnPullAnswered(hostsim::PullKind kind, int cookie, int result) override {
        m_feed.OnPullAnswered(kind, cookie, result);
    }
    void OnKLPointsAnswered(int cookie, const std::vector<hostsim::HistoryBar>& bars) override {
        m_feed.OnKLPointsAnswered(cookie, bars);
    }
    void OnSnapshotAnswered(int cookie, const std::vector<hostsim::SnapshotRecord>& records) override {
        m_feed.OnSnapshotAnswered(cookie, records);
    }

private:
    hostsim::QuoteFeed& m_feed;
};

}  // namespace testsupport
