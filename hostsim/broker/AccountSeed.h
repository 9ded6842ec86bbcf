#pragma once
// The start of the broker's accounts, drawn from the seed: cash, holdings (one in profit, one at a loss,
// one of unknown cost) and the orders and deals of the five trading days before the start. The same seed
// and start time give the same accounts.
#include <cstdint>

#include "hostsim/broker/BrokerAccount.h"
#include "hostsim/broker/PriceSource.h"
#include "hostsim/market/StockUniverse.h"

namespace hostsim {

inline constexpr int kHistoryDays = 5;

// A new account with its start drawn from the seed; index tells the accounts apart (0, 1, 2), so that each
// draws its own values. Server order ids and deal ids are numbered on from the two bases.
BrokerAccount SeededAccount(AccountKey key, int index, const StockUniverse& universe,
                            const BrokerPriceSource& prices, std::uint64_t seed,
                            std::int64_t startUnixSeconds, std::int64_t orderIdBase, std::int64_t dealIdBase);

// The market-local calendar day (days since 1970-01-01) of a time, and the first second of such a day.
std::int64_t MarketDayOf(TradeMarket market, std::int64_t unixSeconds);
std::int64_t MarketDayStart(TradeMarket market, std::int64_t day);

}  // namespace hostsim
