/*
 * Slides a window of host bar records along the market's series, reusing those that did not change
 * and converting only the bars the tail brings. The number of records matches the number of places
 * in the mark.
 */
#include "hostsim/services/KeptBarArray.h"

#include <algorithm>

namespace hostsim {

namespace {

HostKLDataRecord ToHost(const BarRecord& bar) {
    HostKLDataRecord record{};
    record.Status = bar.status;
    record.Time = bar.time;
    record.Open = bar.open;
    record.Close = bar.close;
    record.High = bar.high;
    record.Low = bar.low;
    record.PERatio = bar.peRatio;
    record.TurnoverRate = bar.turnoverRate;
    record.Volume = bar.volume;
    record.Turnover = bar.turnover;
    return record;
}

}  // namespace

void KeptBarArray::Renew(const BarTail& tail) {
    const BarMark was = m_mark;
    m_mark = tail.mark;
    // With kept places [100, 110) and a tail of mark [101, 111) from 109, places [101, 109) stay:
    // one record goes at the front, one at the back, and two come in.
    const std::uint64_t keepFirst = std::max(was.first, tail.mark.first);
    const std::uint64_t keepEnd = std::max(keepFirst, std::min(was.end, tail.from));
    if (keepFirst == was.first && keepEnd == was.end && tail.bars.empty()) {
        return;
    }
    Records& old = *m_records;
    // If the window jumped past every kept record, the offset is capped at the array's end and
    // nothing is kept.
    const auto keepBegin =
        old.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(keepFirst - was.first, old.size()));
    const auto keepStop = keepBegin + static_cast<std::ptrdiff_t>(keepEnd - keepFirst);
    if (m_records.use_count() > 1) {
        auto renewed = std::make_shared<Records>();
        renewed->reserve(static_cast<std::size_t>(keepStop - keepBegin) + tail.bars.size());
        renewed->assign(keepBegin, keepStop);
        m_records = std::move(renewed);
    } else {
        // The back goes first, since erasing at the front would invalidate keepStop.
        old.erase(keepStop, old.end());
        old.erase(old.begin(), keepBegin);
    }
    for (const BarRecord& bar : tail.bars) {
        m_records->push_back(ToHost(bar));
    }
}

}  // namespace hostsim
