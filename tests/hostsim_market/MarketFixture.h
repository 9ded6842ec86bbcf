#pragma once
// A simulated market on a hand-stepped clock, with a listener that keeps what the market told it.
#include <memory>
#include <string>
#include <vector>

#include "hostsim/clock/ManualClock.h"
#include "hostsim/market/SimMarket.h"

namespace markettest {

struct Heard {
    std::string what;  // "moved", "push", "state", "heartbeat", "pull", "points", "snapshot"
    long long a = 0;
    long long b = 0;
    long long c = 0;
};

class HeardList : public hostsim::MarketListener {
public:
    void OnDataMoved(INT64 stockId, int kind) override { heard.push_back({"moved", stockId, kind}); }
    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override {
        heard.push_back({"push", socket, stockId, pushType});
    }
    void OnMarketStateChanged(int market, int oldState, int newState) override {
        heard.push_back({"state", market, oldState, newState});
    }
    void OnHeartbeat(SOCKET socket, INT64 timeStamp) override {
        heard.push_back({"heartbeat", socket, timeStamp});
    }
    void OnPullAnswered(hostsim::PullKind kind, int cookie, int result) override {
        heard.push_back({"pull", static_cast<long long>(kind), cookie, result});
    }
    void OnSnapshotAnswered(int cookie, const std::vector<hostsim::SnapshotRecord>& records) override {
        heard.push_back({"snapshot", cookie, static_cast<long long>(records.size())});
        snapshots.push_back(records);
    }
    void OnKLPointsAnswered(int cookie, const std::vector<hostsim::HistoryBar>& bars) override {
        heard.push_back({"points", cookie, static_cast<long long>(bars.size())});
        points.push_back(bars);
    }
    std::vector<Heard> Of(const std::string& what) const {
        std::vector<Heard> found;
        for (const Heard& h : heard) {
            if (h.what == what) found.push_back(h);
        }
        return found;
    }
    std::vector<Heard> heard;
    std::vector<std::vector<hostsim::HistoryBar>> points;  // each K-line point answer, in order
    std::vector<std::vector<hostsim::SnapshotRecord>> snapshots;
};

// Quiet by default: no heartbeat, no state changes; the tests switch on what they look at.
inline hostsim::MarketOptions QuietOptions() {
    hostsim::MarketOptions options;
    options.heartbeatMs = 0;
    options.marketStateMs = 0;
    return options;
}

class MarketOnManualClock {
public:
    explicit MarketOnManualClock(hostsim::MarketOptions options = QuietOptions(), std::uint64_t seed = 1)
        : universe(seed), market(std::make_unique<hostsim::SimMarket>(universe, options, clock)) {
        market->SetListener(&listener);
    }
    ~MarketOnManualClock() { market->SetListener(nullptr); }

    INT64 Id(int marketNumber, const wchar_t* code) const {
        return universe.FindByCode(marketNumber, code)->id;
    }
    // Runs n ticks of the market clock.
    void Ticks(int n) { clock.Advance(market->Options().tickMs * n); }

    hostsim::ManualClock clock;
    hostsim::StockUniverse universe;
    HeardList listener;
    std::unique_ptr<hostsim::SimMarket> market;
};

}  // namespace markettest
