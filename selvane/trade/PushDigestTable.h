#pragma once
// What the order and deal push senders remember of one connection: for each order, the digest of the item
// last pushed to it. A flat table with open addressing (linear probing, deletion by shifting back), 16
// bytes a slot, so that a connection that has been pushed every order of a day costs a few hundred KiB and
// no allocation per order. Digests always have their top bit set; a slot whose digest is 0 is free.
// Window thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

class CPushDigestTable {
public:
    static constexpr std::uint64_t kUsedBit = std::uint64_t{1} << 63;

    // The digest kept for the order, 0 when there is none.
    std::uint64_t Find(INT64 orderId) const;
    // Stores or replaces the order's digest (its top bit is set here); true when the order was new.
    bool Store(INT64 orderId, std::uint64_t digest);
    // True when the order had a digest.
    bool Erase(INT64 orderId);
    std::size_t Size() const { return m_used; }
    // f(orderId) for every order kept, in no particular order; f must not change the table.
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& slot : m_slots)
            if (slot.digest != 0) f(slot.orderId);
    }

private:
    struct Slot {
        INT64 orderId = 0;
        std::uint64_t digest = 0;
    };
    static constexpr std::size_t kMinSlots = 16;

    std::size_t Home(INT64 orderId) const;
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    // The slot of the order, or the free slot where it would go; the table is never full.
    std::size_t Probe(INT64 orderId) const;
    void Grow();

    std::vector<Slot> m_slots;  // a power of two in size, at most three quarters used
    std::size_t m_used = 0;
    int m_shift = 64;  // 64 - log2(size)
};
