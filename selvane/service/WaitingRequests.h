#pragma once
// The requests a handler keeps while they wait for the host, one mechanism for both handler shapes
// (CQuoteReqHandler, CTradeReqHandler): each request in arrival order and, once filed, under an index value
// (a quote handler's key, a trade handler's host cookie), where it is found in arrival order among the
// requests of that value; the timer 355 sweep that runs while a request waits; and the finished requests with
// their list and index entries, kept (up to kKept of each) for the next requests, so that steady traffic
// allocates nothing per request; and the time-out rule, on the tick count each request got when it was
// added. Owned by one handler; window thread, no locks.
//
// Callbacks given to the walks below may send replies but may erase no request other than as the walk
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

    // A fresh request, one kept from a finished request when there is one.
    std::unique_ptr<WaitingReq> NewWaitingReq() {
        if (m_spareRequests.empty()) return std::make_unique<WaitingReq>();
        std::unique_ptr<WaitingReq> waiting = std::move(m_spareRequests.back());
        m_spareRequests.pop_back();
        return waiting;
    }

    // Appends the request to the arrival order, not filed under an index value.
    WaitingReq& Add(std::unique_ptr<WaitingReq> waiting) {
        WaitingReq& added = *waiting;
        added.m_sequence = ++m_lastSequence;
        added.m_arrivalTick = platform::GetTickCount();
        if (m_spareSlots.empty()) {
            m_owned.push_back(std::move(waiting));
        } else {
            m_owned.splice(m_owned.end(), m_spareSlots, m_spareSlots.begin());
            m_owned.back() = std::move(waiting);
        }
        added.m_place = std::prev(m_owned.end());
        return added;
    }

    WaitingReq& Add(std::unique_ptr<WaitingReq> waiting, const Index& index) {
        WaitingReq& added = Add(std::move(waiting));
        File(added, index);
        return added;
    }

    // Files a waiting request under an index value; a request is filed once, later calls change nothing.
    void File(WaitingReq& waiting, const Index& index) {
        if (waiting.m_indexed || waiting.m_sequence == 0) return;
        waiting.m_index = index;
        waiting.m_indexed = true;
        const IndexKey key{index, waiting.m_sequence};
        if (m_spareIndexEntries.empty()) {
            m_byIndex.emplace(key, &waiting);
            return;
        }
        typename ByIndex::node_type entry = std::move(m_spareIndexEntries.back());
        m_spareIndexEntries.pop_back();
        entry.key() = key;
        entry.mapped() = &waiting;
        m_byIndex.insert(std::move(entry));
    }

    // Removes a waiting request; it is kept, reset, for NewWaitingReq or freed. A request that does not wait
    // is left alone.
    void Erase(const WaitingReq& waiting) {
        if (waiting.m_sequence == 0) return;
        if (waiting.m_indexed)
            Keep(m_spareIndexEntries, m_byIndex.extract({waiting.m_index, waiting.m_sequence}));
        const typename Owned::iterator place = waiting.m_place;
        std::unique_ptr<WaitingReq> owned = std::move(*place);
        if (m_spareSlots.size() < kKept) {
            m_spareSlots.splice(m_spareSlots.end(), m_owned, place);
        } else {
            m_owned.erase(place);
        }
        // A request that cannot be cleared by assignment (one that wipes a secret when it goes) is not kept.
        if constexpr (std::is_move_assignable_v<WaitingReq>) {
            if (m_spareRequests.size() < kKept) {
                *owned = WaitingReq{};
                m_spareRequests.push_back(std::move(owned));
            }
        }
    }

    bool empty() const { return m_owned.empty(); }

    // The first request, in arrival order, filed under the value; null when there is none.
    WaitingReq* FirstUnder(const Index& index) const {
        const auto it = m_byIndex.lower_bound({index, 0});
        return it != m_byIndex.end() && it->first.first == index ? it->second : nullptr;
    }

    bool HasUnder(const Index& index) const { return FirstUnder(index) != nullptr; }

    // fn(request) for every request in arrival order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const std::unique_ptr<WaitingReq>& waiting : m_owned) fn(*waiting);
    }

    // Erases, in arrival order, each request for which pred(request) holds.
    template <class Pred>
    void EraseIf(Pred&& pred) {
        for (auto it = m_owned.begin(); it != m_owned.end();) {
            WaitingReq& waiting = **it++;
            if (pred(waiting)) Erase(waiting);
        }
    }

    // fn(index value, request) for every filed request, by index value and then arrival.
    template <class Fn>
    void ForEachFiled(Fn&& fn) const {
        for (const auto& [key, waiting] : m_byIndex) fn(key.first, *waiting);
    }

    // fn(index value) once for each value that requests are filed under, in order; fn may erase requests of
    // that value.
    template <class Fn>
    void ForEachIndexValue(Fn&& fn) {
        for (auto it = m_byIndex.begin(); it != m_byIndex.end();) {
            const Index index = it->first.first;
            fn(index);
            it = m_byIndex.upper_bound({index, std::numeric_limits<std::uint64_t>::max()});
        }
    }

    // fn(request) for the requests filed under the value, in arrival order.
    template <class Fn>
    void ForEachUnder(const Index& index, Fn&& fn) const {
        for (auto it = m_byIndex.lower_bound({index, 0}); it != m_byIndex.end() && it->first.first == index;
             ++it)
            fn(*it->second);
    }

    // Erases, in arrival order, each request filed under the value for which pred(request) holds.
    template <class Pred>
    void EraseIfUnder(const Index& index, Pred&& pred) {
        for (auto it = m_byIndex.lower_bound({index, 0});
             it != m_byIndex.end() && it->first.first == index;) {
            WaitingReq& waiting = *(it++)->second;
            if (pred(waiting)) Erase(waiting);
        }
    }

    void EraseUnder(const Index& index) {
        EraseIfUnder(index, [](const WaitingReq&) { return true; });
    }

    // Starts the sweep when a request waits and the sweep does not run yet.
    void StartSweep() {
        if (m_sweepMs == 0 || m_sweepRunning || m_owned.empty()) return;
        m_sweepRunning = m_timer.StartTimer(m_sweepMs, kSweepTimerEvent);
    }

    // Stops the sweep once no request waits.
    void StopSweepWhenIdle() {
        if (!m_owned.empty() || !m_sweepRunning) return;
        m_timer.StopTimer(kSweepTimerEvent);
        m_sweepRunning = false;
    }

    // Frees every request, waiting or kept, without a reply; for a timer window that is gone.
    void Clear() {
        m_byIndex.clear();
        m_owned.clear();
        m_spareSlots.clear();
        m_spareRequests.clear();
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
    Owned m_spareSlots;  // list nodes holding no request
    ByIndex m_byIndex;
    std::vector<typename ByIndex::node_type> m_spareIndexEntries;
    std::vector<std::unique_ptr<WaitingReq>> m_spareRequests;
};
