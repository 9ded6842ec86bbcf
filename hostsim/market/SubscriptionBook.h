#pragma once
// Subscriptions and push registrations of the simulated host, per connection, and the connections it has
// heard of. SimMarket owns it and calls it under its lock; the book itself is not thread-safe.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "hostsim/market/MarketRecords.h"

namespace hostsim {

enum class SubscribeResult { Done, LimitReached, TooYoung };

class SubscriptionBook {
public:
    SubscriptionBook(int limit, std::int64_t unsubscribeWaitMs)
        : m_limit(limit), m_unsubscribeWaitMs(unsubscribeWaitMs) {}

    // A subscription held already is Done and keeps its age; a new one over the limit of all connections
    // together is LimitReached.
    SubscribeResult Subscribe(SOCKET socket, INT64 stockId, int kind, std::int64_t nowMs);
    // Dropping one that is not held is Done; one younger than the wait is TooYoung and stays.
    SubscribeResult Unsubscribe(SOCKET socket, INT64 stockId, int kind, std::int64_t nowMs);
    bool IsSubscribed(INT64 stockId, int kind) const;
    // The kinds some connection holds for the stock.
    std::set<int> KindsOf(INT64 stockId) const;
    // In the order they were made; socket 0 = every connection.
    std::vector<SubscriptionRecord> SubscriptionsOf(SOCKET socket) const;

    void SetPush(SOCKET socket, INT64 stockId, int pushType, bool drop);
    std::vector<PushRegistration> PushesOf(SOCKET socket) const;
    // The stock's registrations in the order they were made; null when it has none.
    const std::vector<PushRegistration>* PushesOfStock(INT64 stockId) const;

    // Drops the connection's subscriptions and registrations; it is no longer known.
    void ConnectionClosed(SOCKET socket);
    const std::set<SOCKET>& KnownConnections() const { return m_known; }

private:
    struct Held {
        SubscriptionRecord record;
        std::int64_t sinceMs;
    };

    int m_limit;
    std::int64_t m_unsubscribeWaitMs;
    std::vector<Held> m_held;
    std::map<std::pair<INT64, int>, int> m_holders;  // (stock, kind) -> connections holding it
    std::vector<PushRegistration> m_pushes;
    std::map<INT64, std::vector<PushRegistration>> m_pushesOfStock;  // the same, by stock
    std::set<SOCKET> m_known;
};

}  // namespace hostsim
