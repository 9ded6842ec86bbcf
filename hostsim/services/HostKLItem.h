#pragma once
// The host's K-line item of the history store and the time-point answers, from the market's history bar.
#include "hostsim/market/MarketRecords.h"
#include "selvane/hostapi/HostQuoteRecords.h"

namespace hostsim {

inline HostKLItem ToHostKLItem(const HistoryBar& item) {
    HostKLItem record{};
    record.DataValid = item.valid ? 1 : 0;
    record.Time = item.bar.time;
    record.Open = item.bar.open;
    record.Close = item.bar.close;
    record.High = item.bar.high;
    record.Low = item.bar.low;
    record.PERatio = item.bar.peRatio;
    record.TurnoverRate = item.bar.turnoverRate;
    record.ChangeRate = item.changeRate;
    record.Volume = item.bar.volume;
    record.Turnover = item.bar.turnover;
    return record;
}

}  // namespace hostsim
