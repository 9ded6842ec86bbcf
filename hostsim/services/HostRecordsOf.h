#pragma once
// The host's records of snapshots, batch basics and broker queues, made from the simulated market's own.
// Doubles of a snapshot are currency units. Any thread.
#include "hostsim/market/BrokerQueues.h"
#include "hostsim/market/Snapshots.h"
#include "selvane/hostapi/HostQuoteRecords.h"

namespace hostsim {

// A stock the market does not know gets only its ID and the result HOST_CODE_NOT_FOUND.
HostSnapshotRecord HostSnapshotOf(const SnapshotRecord& snapshot);
HostBatchBasicRecord HostBatchBasicOf(const BatchBasicRecord& batch);
HostBrokerItem HostBrokerItemOf(const BrokerEntry& entry);

}  // namespace hostsim
