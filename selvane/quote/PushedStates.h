#pragma once
// What the tick, K-line and intraday push senders pushed last, per connection and stock, so that each push
// carries only what is new. An entry is made at the first lookup of a stock for a connection and lives
// until the connection closes or the stock's market changes state. Window thread.
#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/WinTypes.h"

class IHostQuoteData;

struct PushStockState {
    INT64 lastTickSequence = 0;            // highest tick sequence pushed (0: none yet)
    std::uint32_t lastKLineTimes[8] = {};  // latest bar time pushed, per K-line kind (see KLineTimeOf)
    std::uint32_t lastRTTime = 0;          // latest minute pushed
};

// The remembered bar time of a K-line kind (StockSubType 6-13); null for any other kind.
std::uint32_t* KLineTimeOf(PushStockState& state, int stockSubType);

class CPushedStates {
public:
    // The entry of the stock for the connection, made with every value 0 when missing.
    PushStockState& Lookup(SOCKET socket, INT64 stockId);
    // Forgets every entry whose stock the host places in the market (connections keep their lists).
    void ResetMarketState(IHostQuoteData& quoteData, int market);
    void NotifySocketClosed(SOCKET socket) { m_states.erase(socket); }

private:
    std::map<SOCKET, std::unordered_map<INT64, PushStockState>> m_states;
};

// What a K-line or intraday push carries of the host's records: in host order up to the first record whose
// status ends a push list (0, 4, 5 or 7), each whose time is not below last (so the bar or minute pushed
// last goes again with its current values), made by make(record); last becomes the latest time taken.
// More than cap: only the newest of them.
bool EndsPushList(std::int32_t status);

template <class Item, class Record, class Make>
std::vector<Item> NewSince(const Record* records, int count, std::uint32_t& last, std::size_t cap,
                           Make&& make) {
    const std::uint32_t from = last;
    const auto isNew = [&](int index) { return static_cast<std::uint32_t>(records[index].Time) >= from; };
    // Which records are taken comes first, so that a connection far behind gets only its one item made.
    int end = 0;
    int newest = -1;
    std::size_t taken = 0;
    for (; records != nullptr && end < count && !EndsPushList(records[end].Status); ++end) {
        if (!isNew(end)) continue;
        ++taken;
        newest = end;
        last = std::max(last, static_cast<std::uint32_t>(records[end].Time));
    }
    std::vector<Item> items;
    if (taken > cap) {
        items.push_back(make(records[newest]));
        return items;
    }
    items.reserve(taken);
    for (int index = 0; index < end; ++index) {
        if (isNew(index)) items.push_back(make(records[index]));
    }
    return items;
}
