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

template <typename Host, typename Kept>
std::vector<Host> HostRecordsOf(const std::vector<Kept>& kept, Host (*convert)(const Kept&)) {
    std::vector<Host> records;
    records.reserve(kept.size());
    for (const Kept& one : kept) {
        records.push_back(convert(one));
    }
    return records;
}

}  // namespace hostsim
