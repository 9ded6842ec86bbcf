#pragma once
// The requests a handler keeps while they wait for the host, one mechanism for both handler shapes
// (CQuoteReqHandler, CTradeReqHandler): each record in arrival order and, once filed, under an index value
// (a quote handler's key, a trade handler's host cookie), where it is found in arrival order among the
// records of that value; the timer 355 sweep that runs while a record waits; and the finished records with
// their list and index entries, kept (up to kKept of each) for the next requests, so that steady traffic
// allocates nothing per request; and the time-out rule, on the tick count each record got when it was
// added. Owned by one handler; window thread, no locks.
//
// Callbacks given to the walks below may send replies but may erase no record other than as the walk
// says (EraseIf, EraseIfUnder erase what their predicate chooses).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/TickCount.h"
#include "platform/WinTypes.h"
#include "selvane/frame/TimerMsgWndEx.h"

// Whether more than limitMs have gone by from tick since to tick now. The difference is taken signed, so
// that a clock read just before since does not count as a wait of 49 days.
inline bool LongerThan(std::uint32_t since, std::uint32_t now, std::uint32_t limitMs) {
    return static_cast<std::int32_t>(now - since) > static_cast<std::int32_t>(limitMs);
}

template <class Fields, class Index, std::size_t kKept>
class CWaitingRequests {
public:
    static constexpr int kSweepTimerEvent = 355;

    class WaitingReq;

private:
    using Owned = std::list<std::unique_ptr<WaitingReq>>;  // in arrival order
    using IndexKey = std::pair<Index, std::uint64_t>;      // index value, sequence number
    using ByIndex = std::map<IndexKey, WaitingReq*>;

public:
    // A waiting request as the list keeps it: the handler's fields, and its place in the list.
    class WaitingReq : public Fields {
    public:
        bool IsIndexed() const { return m_indexed; }
        // The value it is filed under, once IsIndexed.
        const Index& IndexValue() const { return m_index; }
        // Later arrivals have greater numbers; 0 while the request does not wait.
        std::uint64_t Sequence() const { return m_sequence; }
        // Whether it has waited longer than limitMs at tick now.
        bool WaitedLonger(std::uint32_t now, std::uint32_t limitMs) const {
            return LongerThan(m_arrivalTick, now, limitMs);
        }

    private:
        friend CWaitingRequests;
        std::uint64_t m_sequence = 0;
        std::uint32_t m_arrivalTick = 0;  // GetTickCount when it was added
        Index m_index{};
        bool m_indexed = false;
        typename Owned::iterator m_place{};
    };

    // sweepMs 0: no sweep.
    CWaitingRequests(CTimerMsgWndEx& timer, UINT sweepMs) : m_timer(timer), m_sweepMs(sweepMs) {}
    CWaitingRequests(const CWaitingRequests&) = delete;
    CWaitingRequests& operator=(const CWaitingRequests&) = delete;

    // A fresh record, one kept from a finished request when there is one.
    std::unique_ptr<WaitingReq> NewRecord() {
        if (m_spareRecords.empty()) return std::make_unique<WaitingReq>();
        std::unique_ptr<WaitingReq> record = std::move(m_spareRecords.back());
        m_spareRecords.pop_back();
        return record;
    }

    // Appends the record to the arrival order, not filed under an index value.
    WaitingReq& Add(std::unique_ptr<WaitingReq> record) {
        WaitingReq& added = *record;
        added.m_sequence = ++m_lastSequence;
        added.m_arrivalTick = platform::GetTickCount();
        if (m_spareSlots.empty()) {
            m_owned.push_back(std::move(record));
        } else {
            m_owned.splice(m_owned.end(), m_spareSlots, m_spareSlots.begin());
            m_owned.back() = std::move(record);
        }
        added.m_place = std::prev(m_owned.end());
        return added;
    }

    WaitingReq& Add(std::unique_ptr<WaitingReq> record, const Index& index) {
        WaitingReq& added = Add(std::move(record));
        File(added, index);
        return added;
    }

    // Files a waiting record under an index value; a record is filed once, later calls change nothing.
    void File(WaitingReq& record, const Index& index) {
        if (record.m_indexed || record.m_sequence == 0) return;
        record.m_index = index;
        record.m_indexed = true;
        const IndexKey key{index, record.m_sequence};
        if (m_spareIndexEntries.empty()) {
            m_byIndex.emplace(key, &record);
            return;
        }
        typename ByIndex::node_type entry = std::move(m_spareIndexEntries.back());
        m_spareIndexEntries.pop_back();
        entry.key() = key;
        entry.mapped() = &record;
        m_byIndex.insert(std::move(entry));
    }

    // Removes a waiting record; it is kept, reset, for NewRecord or freed. A record that does not wait is
    // left alone.
    void Erase(const WaitingReq& record) {
        if (record.m_sequence == 0) return;
        if (record.m_indexed)
            Keep(m_spareIndexEntries, m_byIndex.extract({record.m_index, record.m_sequence}));
        const typename Owned::iterator place = record.m_place;
        std::unique_ptr<WaitingReq> owned = std::move(*place);
        if (m_spareSlots.size() < kKept) {
            m_spareSlots.splice(m_spareSlots.end(), m_owned, place);
        } else {
            m_owned.erase(place);
        }
        // A record that cannot be cleared by assignment (one that wipes a secret when it goes) is not kept.
        if constexpr (std::is_move_assignable_v<WaitingReq>) {
            if (m_spareRecords.size() < kKept) {
                *owned = WaitingReq{};
                m_spareRecords.push_back(std::move(owned));
            }
        }
    }

    bool empty() const { return m_owned.empty(); }

    // The first record, in arrival order, filed under the value; null when there is none.
    WaitingReq* FirstUnder(const Index& index) const {
        const auto it = m_byIndex.lower_bound({index, 0});
        return it != m_byIndex.end() && it->first.first == index ? it->second : nullptr;
    }

    bool HasUnder(const Index& index) const { return FirstUnder(index) != nullptr; }

    // fn(record) for every record in arrival order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const std::unique_ptr<WaitingReq>& record : m_owned) fn(*record);
    }

    // Erases, in arrival order, each record for which pred(record) holds.
    template <class Pred>
    void EraseIf(Pred&& pred) {
        for (auto it = m_owned.begin(); it != m_owned.end();) {
            WaitingReq& record = **it++;
            if (pred(record)) Erase(record);
        }
    }

    // fn(index value, record) for every filed record, by index value and then arrival.
    template <class Fn>
    void ForEachFiled(Fn&& fn) const {
        for (const auto& [key, record] : m_byIndex) fn(key.first, *record);
    }

    // fn(index value) once for each value that records are filed under, in order; fn may erase records of
    // that value.
    template <class Fn>
    void ForEachIndexValue(Fn&& fn) {
        for (auto it = m_byIndex.begin(); it != m_byIndex.end();) {
            const Index index = it->first.first;
            fn(index);
            it = m_byIndex.upper_bound({index, std::numeric_limits<std::uint64_t>::max()});
        }
    }

    // fn(record) for the records filed under the value, in arrival order.
    template <class Fn>
    void ForEachUnder(const Index& index, Fn&& fn) const {
        for (auto it = m_byIndex.lower_bound({index, 0}); it != m_byIndex.end() && it->first.first == index;
             ++it)
            fn(*it->second);
    }

    // Erases, in arrival order, each record filed under the value for which pred(record) holds.
    template <class Pred>
    void EraseIfUnder(const Index& index, Pred&& pred) {
        for (auto it = m_byIndex.lower_bound({index, 0});
             it != m_byIndex.end() && it->first.first == index;) {
            WaitingReq& record = *(it++)->second;
            if (pred(record)) Erase(record);
        }
    }

    void EraseUnder(const Index& index) {
        EraseIfUnder(index, [](const WaitingReq&) { return true; });
    }

    // Starts the sweep when a record waits and the sweep does not run yet.
    void StartSweep() {
        if (m_sweepMs == 0 || m_sweepRunning || m_owned.empty()) return;
        m_sweepRunning = m_timer.StartTimer(m_sweepMs, kSweepTimerEvent);
    }

    // Stops the sweep once no record waits.
    void StopSweepWhenIdle() {
        if (!m_owned.empty() || !m_sweepRunning) return;
        m_timer.StopTimer(kSweepTimerEvent);
        m_sweepRunning = false;
    }

    // Frees every record, waiting or kept, without a reply; for a timer window that is gone.
    void Clear() {
        m_byIndex.clear();
        m_owned.clear();
        m_spareSlots.clear();
        m_spareRecords.clear();
        m_spareIndexEntries.clear();
        m_sweepRunning = false;
    }

private:
    static void Keep(std::vector<typename ByIndex::node_type>& spares, typename ByIndex::node_type entry) {
        if (entry && spares.size() < kKept) spares.push_back(std::move(entry));
    }

    CTimerMsgWndEx& m_timer;
    const UINT m_sweepMs;
    bool m_sweepRunning = false;
    std::uint64_t m_lastSequence = 0;
    Owned m_owned;
    Owned m_spareSlots;  // list nodes holding no record
    ByIndex m_byIndex;
    std::vector<typename ByIndex::node_type> m_spareIndexEntries;
    std::vector<std::unique_ptr<WaitingReq>> m_spareRecords;
};
