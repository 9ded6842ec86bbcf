#pragma once
// The rows that the order and deal subscription of each market and its two pushes declare: number and codec.
#include "selvane/codecs/trade/ProtoPushHKDeal.h"
#include "selvane/codecs/trade/ProtoPushHKOrder.h"
#include "selvane/codecs/trade/ProtoPushUSDeal.h"
#include "selvane/codecs/trade/ProtoPushUSOrder.h"
#include "selvane/codecs/trade/ProtoSubHKOrderDeal.h"
#include "selvane/codecs/trade/ProtoSubUSOrderDeal.h"
#include "selvane/service/ProtocolTable.h"
#include "selvane/trade/TradeMarket.h"

template <class Market>
struct OrderDealTraits;

template <>
struct OrderDealTraits<HKTrade> {
    using Sub = RequestRow<6100, CProtoSubHKOrderDeal>;
    using OrderPush = PushRow<6200, CProtoPushHKOrder>;
    using DealPush = PushRow<6201, CProtoPushHKDeal>;
    // The waiting subscriptions are timed by the host's clock; the HK check presets it with the local one.
    static constexpr bool kParkedCheckPresetsLocalClock = true;
};

template <>
struct OrderDealTraits<USTrade> {
    using Sub = RequestRow<7100, CProtoSubUSOrderDeal>;
    using OrderPush = PushRow<7200, CProtoPushUSOrder>;
    using DealPush = PushRow<7201, CProtoPushUSDeal>;
    static constexpr bool kParkedCheckPresetsLocalClock = false;
};
