#pragma once
// One kept array of the host's K-line records: the window of one stock's bars of one K-line type and
// adjustment, renewed from what changed in the market's series since it was last renewed. KeptKLines owns
// one per series read and guards it with its lock.
#include <memory>
#include <vector>

#include "hostsim/market/MarketRecords.h"
#include "selvane/hostapi/HostQuoteRecords.h"

namespace hostsim {

class KeptBarArray {
public:
    using Records = std::vector<HostKLDataRecord>;

    // Where the kept records stand in the series: the places [first, end).
    const BarMark& Mark() const { return m_mark; }
    // Keeps the records the tail neither brings again nor leaves out of the window, then adds the tail's.
    // An array still shared stays as it was: the renewed records are a new array.
    void Renew(const BarTail& tail);
    // The records as they are now; they stay so while the pointer lives.
    std::shared_ptr<Records> Share() const { return m_records; }

private:
    std::shared_ptr<Records> m_records = std::make_shared<Records>();
    BarMark m_mark;
};

}  // namespace hostsim
