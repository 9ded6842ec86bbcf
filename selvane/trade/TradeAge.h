#pragma once
// When an order is done with: final, or not readable at all, and last updated a minute ago or longer by the
// host's clock (seconds since 1970). The subscriptions and the deal pushes forget such orders. Window thread.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"
#include "selvane/trade/TradeMarket.h"

inline constexpr UINT64 kFinalOrderAgeSec = 60;

template <class Market>
bool IsOrderDoneFor(typename Market::Trade* trade, int env, INT64 orderId, INT64 now) {
    HostOrderRecord order{};
    if (Market::GetOrderInfo(trade, env, orderId, &order)) {
        if (!IsFinalStatus<Market>(order.Status)) return false;
    } else {
        order = HostOrderRecord{};
    }
    // Unsigned, as the host's times are: a clock behind the update counts as long ago.
    return static_cast<UINT64>(now) - static_cast<UINT64>(order.UpdatedTime) >= kFinalOrderAgeSec;
}
