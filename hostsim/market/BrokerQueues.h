#pragma once
// Broker queues of the simulated market: which brokers stand at the first levels of a Hong Kong stock's
// order book, on both sides. The queue follows the book: it is drawn from the stock's own random stream and
// the level's price, so it changes when the book moves and is the same on every read until then. Other
// markets have no broker queues. Pure functions; SimMarket calls them under its lock.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/market/MarketRecords.h"
#include "hostsim/market/SimStock.h"

namespace hostsim {

struct BrokerEntry {
    bool askSide = false;
    int brokerId = 0;
    int position = 0;  // the book level, from 1
    std::string name;  // UTF-8, at most 31 bytes

    bool operator==(const BrokerEntry&) const = default;
};

struct SimBroker {
    int id;
    const char* name;
};

inline constexpr int kBrokerQueueMarket = 1;
inline constexpr int kBrokerLevels = 4;  // levels of each side that have a queue
inline constexpr int kMaxBrokersPerLevel = 3;
extern const std::array<SimBroker, 10> kSimBrokers;

// Level by level, the ask side's brokers before the bid side's; empty for other markets.
std::vector<BrokerEntry> BrokerQueueFor(const SimStock& stock,
                                        const std::array<GearLevel, kGearLevels>& gears, std::uint64_t seed);

}  // namespace hostsim
