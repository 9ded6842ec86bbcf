#pragma once
// What the simulated market tells its host: data that moved, pushes due, state changes, heartbeats and pull
// answers.
// Every call comes from a task of the market's clock, on the thread that drives it, with no lock held, so
// the listener may read the market again; the calls of one tick may come from several tasks in a row.
#include <vector>

#include "hostsim/market/MarketRecords.h"
#include "hostsim/market/Snapshots.h"
#include "platform/WinTypes.h"

namespace hostsim {

enum class PullKind { RTData, KLData, PlatesetIDs, PlateSubIDs };

// Results of pulls, numbered as the host's request results.
enum PullResult : int {
    PULL_DONE = 0,
    PULL_NOT_FOUND = 3,  // a plate set or plate the market does not have
};

class MarketListener {
public:
    virtual ~MarketListener() = default;

    // A stock traded; kind is one of the subscription kinds some connection holds for it whose data moved
    // (basic price, gears, intraday data, K-lines), one call per kind.
    virtual void OnDataMoved(INT64 stockId, int kind) = 0;
    // A stock traded that a connection registered a push of this type for (one call per registration, in
    // the order they were made, after the OnDataMoved calls of the same tick).
    virtual void OnPushDue(SOCKET socket, INT64 stockId, int pushType) = 0;
    virtual void OnMarketStateChanged(int market, int oldState, int newState) = 0;
    virtual void OnHeartbeat(SOCKET socket, INT64 timeStamp) = 0;
    virtual void OnPullAnswered(PullKind kind, int cookie, int result) = 0;
    // The answer to SimMarket::RequestKLPoints: for each stock answered, one item per time point.
    virtual void OnKLPointsAnswered(int cookie, const std::vector<HistoryBar>& bars) = 0;
    // The records of a snapshot request, one per asked stock in the order asked.
    virtual void OnSnapshotAnswered(int cookie, const std::vector<SnapshotRecord>& records) = 0;
};

}  // namespace hostsim
