#pragma once
// The K-line arrays SimQuoteData lends the plug-in: one KeptBarArray per stock, K-line type and adjustment
// read, renewed only in the bars that changed since its last read (a push reads the whole series to find
// the one or two bars that are new), and lent until the plug-in gives it back. A lent array is never
// written: a change while it is out renews a copy. Any thread; one lock.
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "hostsim/market/SimMarket.h"
#include "hostsim/services/KeptBarArray.h"

namespace hostsim {

class KeptKLines {
public:
    struct Loan {
        HostKLDataRecord* items = nullptr;  // null: nothing lent
        int count = 0;
    };

    explicit KeptKLines(const SimMarket& market) : m_market(market) {}

    // The bars of SimMarket::BarsOf as host records; nothing where it has none.
    Loan Lend(INT64 stockId, int klType, int rehabType);
    // False for an array that is not out (never lent, or given back already).
    bool GiveBack(const HostKLDataRecord* items);

private:
    const SimMarket& m_market;
    std::mutex m_lock;
    std::map<std::tuple<INT64, int, int>, KeptBarArray> m_kept;  // by stock, K-line type and adjustment
    std::vector<std::shared_ptr<KeptBarArray::Records>> m_lent;  // one entry per loan
};

}  // namespace hostsim
