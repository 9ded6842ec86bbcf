/*
 * Draws the brokers at each book level from a generator seeded by seed, stock, price and side.
 * Nothing is stored between calls, so the same input gives the same queue. The level number is not
 * part of the seed: a price that moves from level 2 to level 1 keeps its brokers.
 */
#include "hostsim/market/BrokerQueues.h"

#include "hostsim/market/SeededRandom.h"

namespace hostsim {

namespace {

constexpr std::uint64_t kBrokerStream = 0x62726F6B;  // the queues' own random stream

void AddLevel(std::vector<BrokerEntry>& queue, bool askSide, int level, std::int32_t price, INT64 stockId,
              std::uint64_t seed) {
    // A level without a price gets no brokers.
    if (price <= 0) {
        return;
    }
    // The lowest bit holds the side, so price 250 gives 501 for asks and 500 for bids.
    SeededRandom random(
        SeededRandom::StreamSeed(seed ^ kBrokerStream, static_cast<std::uint64_t>(stockId),
                                 (static_cast<std::uint64_t>(price) << 1) | (askSide ? 1 : 0)));
    // The count is drawn before the brokers; another order of draws would change the queues. One
    // broker may be drawn twice.
    const int brokers = random.Between(1, kMaxBrokersPerLevel);
    for (int i = 0; i < brokers; ++i) {
        const SimBroker& broker = kSimBrokers[random.Below(kSimBrokers.size())];
        queue.push_back({askSide, broker.id, level, broker.name});
    }
}

}  // namespace

// Broker numbers and names are this host's; one name fills the 31 bytes a name may have.
const std::array<SimBroker, 10> kSimBrokers = {{
    {1011, "腾华证券"},
    {1188, "汇海证券"},
    {2035, "港岛证券"},
    {3120, "盈丰证券"},
    {4066, "松林证券"},
    {5218, "枫叶证券"},
    {6027, "Harbour Brokers"},
    {7440, "万通证券经纪"},
    {8102, "Island Pine Securities Co. Ltd"},
    {9396, "Island Pine Securities Co. Ltd."},
}};

std::vector<BrokerEntry> BrokerQueueFor(const SimStock& stock,
                                        const std::array<GearLevel, kGearLevels>& gears, std::uint64_t seed) {
    std::vector<BrokerEntry> queue;
    if (stock.market != kBrokerQueueMarket) {
        return queue;
    }
    for (int level = 0; level < kBrokerLevels; ++level) {
        const GearLevel& gear = gears[static_cast<std::size_t>(level)];
        AddLevel(queue, true, level + 1, gear.sellPrice, stock.id, seed);
        AddLevel(queue, false, level + 1, gear.buyPrice, stock.id, seed);
    }
    return queue;
}

}  // namespace hostsim
