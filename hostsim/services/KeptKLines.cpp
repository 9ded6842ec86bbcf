/*
 * Lends arrays by raw pointer and keeps each loan's shared pointer in a list until the array's
 * address comes back. That extra reference is what makes KeptBarArray::Renew build a new array
 * instead of changing a lent one.
 */
#include "hostsim/services/KeptKLines.h"

#include <utility>

namespace hostsim {

KeptKLines::Loan KeptKLines::Lend(INT64 stockId, int klType, int rehabType) {
    const std::tuple<INT64, int, int> key{stockId, klType, rehabType};
    std::lock_guard<std::mutex> guard(m_lock);
    auto kept = m_kept.find(key);
    const std::optional<BarTail> tail = m_market.BarsChangedSince(
        stockId, klType, rehabType, kept == m_kept.end() ? BarMark{} : kept->second.Mark());
    if (!tail) {
        return {};
    }
    // Made only once the market has answered, so a series it does not have leaves no entry behind.
    if (kept == m_kept.end()) {
        kept = m_kept.emplace(key, KeptBarArray{}).first;
    }
    kept->second.Renew(*tail);
    std::shared_ptr<KeptBarArray::Records> records = kept->second.Share();
    if (records->empty()) {
        return {};
    }
    const Loan loan{records->data(), static_cast<int>(records->size())};
    m_lent.push_back(std::move(records));
    return loan;
}

bool KeptKLines::GiveBack(const HostKLDataRecord* items) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The same array may be out twice, so one call ends just one loan. The order of the list does
    // not matter, which allows the swap with the last entry.
    for (auto lent = m_lent.rbegin(); lent != m_lent.rend(); ++lent) {
        if ((*lent)->data() == items) {
            std::swap(*lent, m_lent.back());
            m_lent.pop_back();
            return true;
        }
    }
    return false;
}

}  // namespace hostsim
