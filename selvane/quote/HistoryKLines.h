#pragma once
// What the history K-line handlers (1024, 1038) share: the wanted-field set of a "NeedKLData" text and the
// K-line item filled from the host's record. Window thread.
#include <set>
#include <string>
#include <utility>

#include "selvane/hostapi/HostQuoteRecords.h"

// The field numbers of a text such as "2,3": each non-empty piece between commas gives the value of its
// leading digits (0 when it has none). Numbers the codec does not know stay in the set and select nothing;
// an empty text gives an empty set, which means every field.
std::set<int> ParseNeedKLData(const std::string& needKLData);

// The host's K-line fields of an item; time is the host's text of the bar's time. "DataValid" only where the
// item has it.
template <class Item>
void FillKLineItem(Item& item, const HostKLItem& host, std::wstring time) {
    if constexpr (requires { item.DataValid; }) item.DataValid = host.DataValid;
    item.Time = std::move(time);
    item.Open = host.Open;
    item.Close = host.Close;
    item.High = host.High;
    item.Low = host.Low;
    item.PERatio = host.PERatio;
    item.TurnoverRate = host.TurnoverRate;
    item.ChangeRate = host.ChangeRate;
    item.Volume = host.Volume;
    item.Turnover = host.Turnover;
}
