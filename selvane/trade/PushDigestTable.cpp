#include "selvane/trade/PushDigestTable.h"

#include <utility>

namespace {

// Fibonacci hashing: order ids are often consecutive, and the high bits of the product spread them.
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ull;

}  // namespace

std::size_t CPushDigestTable::Home(INT64 orderId) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(orderId) * kSpread) >> m_shift);
}

std::size_t CPushDigestTable::Probe(INT64 orderId) const {
    std::size_t slot = Home(orderId);
    while (m_slots[slot].digest != 0 && m_slots[slot].orderId != orderId) slot = Next(slot);
    return slot;
}

std::uint64_t CPushDigestTable::Find(INT64 orderId) const {
    if (m_used == 0) return 0;
    return m_slots[Probe(orderId)].digest;
}

bool CPushDigestTable::Store(INT64 orderId, std::uint64_t digest) {
    digest |= kUsedBit;
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    Slot& slot = m_slots[Probe(orderId)];
    const bool added = slot.digest == 0;
    slot.orderId = orderId;
    slot.digest = digest;
    if (added) ++m_used;
    return added;
}

bool CPushDigestTable::Erase(INT64 orderId) {
    if (m_used == 0) return false;
    std::size_t hole = Probe(orderId);
    if (m_slots[hole].digest == 0) return false;
    // Shift back every later entry of the run that may not stand behind the hole, so that no probe from
    // its home slot meets a free slot before it.
    for (std::size_t slot = Next(hole); m_slots[slot].digest != 0; slot = Next(slot)) {
        const std::size_t home = Home(m_slots[slot].orderId);
        const bool homeInHoleToSlot =
            hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
        if (homeInHoleToSlot) continue;
        m_slots[hole] = m_slots[slot];
        hole = slot;
    }
    m_slots[hole] = Slot{};
    --m_used;
    if (m_used == 0) {
        // A connection whose orders are all forgotten gives its room back.
        m_slots.clear();
        m_shift = 64;
    }
    return true;
}

void CPushDigestTable::Grow() {
    const std::size_t size = m_slots.empty() ? kMinSlots : m_slots.size() * 2;
    std::vector<Slot> old(size);
    old.swap(m_slots);
    m_shift = 64;
    for (std::size_t n = size; n > 1; n >>= 1) --m_shift;
    for (const Slot& slot : old) {
        if (slot.digest != 0) m_slots[Probe(slot.orderId)] = slot;
    }
}
