#pragma once
// The broker's records as the host's trade services hand them to the plug-in. Any thread.
#include <vector>

#include "hostsim/broker/BrokerRecords.h"
#include "selvane/hostapi/HostTradeRecords.h"

namespace hostsim {

HostOrderRecord HostOrderOf(const BrokerOrder& order);
HostDealRecord HostDealOf(const BrokerDeal& deal);
HostPositionRecord HostPositionOf(const BrokerPosition& position);
HostAccInfoRecord HostAccInfoOf(const AccountFigures& figures);

// The records of a list answer, written into records, whose room is reused.
template <typename Host, typename Kept>
void HostRecordsInto(std::vector<Host>& records, const std::vector<Kept>& kept,
                     Host (*convert)(const Kept&)) {
    records.clear();
    records.reserve(kept.size());
    for (const Kept& one : kept) {
        records.push_back(convert(one));
    }
}

}  // namespace hostsim
