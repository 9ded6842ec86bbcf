#pragma once
// The rows of the protocol table that the order and deal subscription of each market and its pushes use.
#include "selvane/service/TradeProtocols.h"
#include "selvane/trade/TradeMarket.h"

template <class Market>
struct OrderDealTraits;

template <>
struct OrderDealTraits<HKTrade> {
    using Sub = TradeProtocol<6100>;
    using OrderPush = TradeProtocol<6200>;
    using DealPush = TradeProtocol<6201>;
    // The waiting subscriptions are timed by the host's clock; the HK check presets it with the local one.
    static constexpr bool kParkedCheckPresetsLocalClock = true;
};

template <>
struct OrderDealTraits<USTrade> {
    using Sub = TradeProtocol<7100>;
    using OrderPush = TradeProtocol<7200>;
    using DealPush = TradeProtocol<7201>;
    static constexpr bool kParkedCheckPresetsLocalClock = false;
};
