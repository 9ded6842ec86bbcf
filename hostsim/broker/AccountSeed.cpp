/*
 * SeededAccount draws a whole account from one random engine: cash first, then holdings, then the
 * history day by day, oldest first. Since each draw takes the next number of that engine, an
 * added, removed or reordered draw changes what is drawn after it. Prices come from the price
 * source, so the figures also depend on what it quotes at that moment. MarketDayOf and
 * MarketDayStart turn times into market-local days and back, which places the history orders at
 * local hours.
 */
#include "hostsim/broker/AccountSeed.h"

#include <array>
#include <random>
#include <vector>

#include "common/TimeText.h"
#include "hostsim/broker/BrokerCodes.h"
#include "hostsim/broker/OrderRules.h"

namespace hostsim {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kHongKongOffsetSeconds = 8 * 3600;
constexpr std::int64_t kThousandths = 1000;
constexpr int kHoldingsPerAccount = 3;
constexpr std::uint64_t kAccountSalt = 0x9E3779B97F4A7C15ULL;
// Where each day's history orders are placed: seconds after the local midnight (10:00, 11:20, 14:10).
constexpr std::array<std::int64_t, 3> kHistoryOrderTimes = {36000, 40800, 51000};
constexpr std::int64_t kHistoryDealDelay = 45;
constexpr std::int64_t kHistoryCancelDelay = 600;

struct AccountStart {
    std::int64_t baseCash;  // whole currency units; up to half as much again is drawn
};
constexpr std::array<AccountStart, 3> kAccountStarts = {{{1000000}, {2000000}, {200000}}};

std::int64_t Below(std::mt19937_64& random, std::int64_t bound) {
    // Gives 0 to bound - 1; bound must be above 0. The engine's numbers are fixed by the C++
    // standard and so is the remainder, unlike the results of the library's distributions, so a
    // seed gives the same draw with any standard library.
    return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(bound));
}

bool IsWeekend(std::int64_t day) {
    std::int64_t weekday = (day + 4) % 7;  // 1970-01-01 was a Thursday; 0 = Sunday
    return weekday == 0 || weekday == 6;
}

// The stocks of the account's market, in the universe's order.
std::vector<const SimStock*> StocksOf(const StockUniverse& universe, int market) {
    std::vector<const SimStock*> stocks;
    for (const SimStock& stock : universe.Stocks()) {
        if (stock.market == market) {
            stocks.push_back(&stock);
        }
    }
    return stocks;
}

// Distinct stocks drawn from the list.
std::vector<const SimStock*> Draw(std::mt19937_64& random, std::vector<const SimStock*> stocks, int count) {
    std::vector<const SimStock*> drawn;
    // The bound shrinks with the list: three draws from five stocks use 5, 4 and 3. A list shorter
    // than count is used up and gives fewer.
    while (static_cast<int>(drawn.size()) < count && !stocks.empty()) {
        std::size_t at = static_cast<std::size_t>(Below(random, static_cast<std::int64_t>(stocks.size())));
        drawn.push_back(stocks[at]);
        stocks.erase(stocks.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return drawn;
}

std::int64_t LastPriceOf(const BrokerPriceSource& prices, const SimStock& stock) {
    std::optional<MarketQuote> quote = prices.QuoteOf(stock.market, stock.code);
    // Without a quote the reference price stands in, so a stock can be seeded before it has one.
    return quote ? quote->last : stock.referencePrice;
}

void SeedHoldings(BrokerAccount& account, std::mt19937_64& random, const std::vector<const SimStock*>& stocks,
                  const BrokerPriceSource& prices) {
    for (std::size_t i = 0; i < stocks.size(); ++i) {
        const SimStock& stock = *stocks[i];
        Holding holding;
        holding.code = stock.code;
        holding.name = stock.name;
        holding.qty = stock.lotSize * (1 + Below(random, 20));
        holding.openQty = holding.qty;
        holding.openPrice = LastPriceOf(prices, stock);
        // The first bought below today's price, the second above it, the third came without a cost.
        std::int64_t percent = 10 + Below(random, 21);
        // With a price of 50000 and 20 percent, the first holding cost 40000 a share and the
        // second 60000. Multiplying before dividing keeps the fraction.
        std::int64_t costPrice = holding.openPrice * (i == 0 ? 100 - percent : 100 + percent) / 100;
        holding.costKnown = i < 2;
        holding.costValue = holding.costKnown ? costPrice * holding.qty : 0;
        account.AddHolding(std::move(holding));
    }
}

BrokerOrder HistoryOrder(BrokerAccount& account, const SimStock& stock, int side, std::int64_t price,
                         std::int64_t qty, std::int64_t time) {
    BrokerOrder order;
    // Takes its id at once, so history orders must be made in time order for their ids to rise
    // with time.
    order.orderId = account.NextOrderId();
    order.type = BROKER_TYPE_LIMIT;
    order.side = side;
    order.code = SharedText::Of(stock.code);
    order.name = SharedText::Of(stock.name);
    order.price = price;
    order.qty = qty;
    order.submittedTime = time;
    order.updatedTime = time;
    return order;
}

void AddHistoryDeal(BrokerAccount& account, BrokerOrder& order, std::int64_t qty, std::int64_t time) {
    order.dealtQty += qty;
    // Each deal is at the order's own price, so dealtValue stays price times dealtQty.
    order.dealtValue += order.price * qty;
    order.updatedTime = time;
    account.AddHistoryDeal(account.NewDeal(order, order.price, qty, time));
}

// One day: a buy filled in two deals, a sell part filled and then cancelled, a buy that failed.
void SeedHistoryDay(BrokerAccount& account, std::mt19937_64& random,
                    const std::vector<const SimStock*>& stocks, const BrokerPriceSource& prices,
                    std::int64_t dayStart) {
    // Two separate draws, so bought and sold may be the same stock.
    const SimStock& bought =
        *stocks[static_cast<std::size_t>(Below(random, static_cast<std::int64_t>(stocks.size())))];
    const SimStock& sold =
        *stocks[static_cast<std::size_t>(Below(random, static_cast<std::int64_t>(stocks.size())))];
    std::int64_t slice = FillSliceOf(bought.lotSize);

    std::int64_t time = dayStart + kHistoryOrderTimes[0];
    BrokerOrder filled =
        HistoryOrder(account, bought, BROKER_SIDE_BUY, LastPriceOf(prices, bought), 2 * slice, time);
    // Deals at 10:00:45 and 10:01:30, which together fill both slices.
    AddHistoryDeal(account, filled, slice, time + kHistoryDealDelay);
    AddHistoryDeal(account, filled, slice, time + 2 * kHistoryDealDelay);
    filled.status = BROKER_STATUS_FILLED;
    account.AddHistoryOrder(std::move(filled));

    time = dayStart + kHistoryOrderTimes[1];
    std::int64_t soldSlice = FillSliceOf(sold.lotSize);
    BrokerOrder cancelled =
        HistoryOrder(account, sold, BROKER_SIDE_SELL, LastPriceOf(prices, sold), 3 * soldSlice, time);
    // One of three slices is dealt at 11:20:45, and the rest is cancelled at 11:30.
    AddHistoryDeal(account, cancelled, soldSlice, time + kHistoryDealDelay);
    cancelled.status = BROKER_STATUS_CANCELLED;
    cancelled.updatedTime = time + kHistoryCancelDelay;
    account.AddHistoryOrder(std::move(cancelled));

    time = dayStart + kHistoryOrderTimes[2];
    BrokerOrder failed =
        HistoryOrder(account, bought, BROKER_SIDE_BUY, LastPriceOf(prices, bought), 1000 * slice, time);
    failed.status = BROKER_STATUS_FAILED;
    failed.errCode = BROKER_ERR_NO_BUYING_POWER;
    account.AddHistoryOrder(std::move(failed));
}

}  // namespace

std::int64_t MarketDayOf(TradeMarket market, std::int64_t unixSeconds) {
    std::int64_t offset = market == TradeMarket::HK
                              ? kHongKongOffsetSeconds
                              : GetUSEasternOffset(static_cast<int>(unixSeconds)) * std::int64_t{3600};
    std::int64_t local = unixSeconds + offset;
    // Rounds down also below zero, where plain division would round up: -1 gives day -1, not 0. In
    // Hong Kong 57600, which is 16:00 UTC on day 0, is already day 1.
    return local >= 0 ? local / kSecondsPerDay : (local - kSecondsPerDay + 1) / kSecondsPerDay;
}

std::int64_t MarketDayStart(TradeMarket market, std::int64_t day) {
    std::int64_t utcMidnight = day * kSecondsPerDay;
    // The reverse of MarketDayOf: Hong Kong day 1 starts at 86400 - 28800 = 57600.
    if (market == TradeMarket::HK) {
        return utcMidnight - kHongKongOffsetSeconds;
    }
    // Eastern midnight is 04:00 or 05:00 UTC; the offset at noon UTC is that of the local morning.
    return utcMidnight -
           GetUSEasternOffset(static_cast<int>(utcMidnight + kSecondsPerDay / 2)) * std::int64_t{3600};
}

BrokerAccount SeededAccount(AccountKey key, int index, const StockUniverse& universe,
                            const BrokerPriceSource& prices, std::uint64_t seed,
                            std::int64_t startUnixSeconds, std::int64_t orderIdBase,
                            std::int64_t dealIdBase) {
    // index + 1, as the salt times 0 would leave the first account with the bare seed.
    std::mt19937_64 random(seed ^ (kAccountSalt * static_cast<std::uint64_t>(index + 1)));
    std::int64_t baseCash = kAccountStarts[static_cast<std::size_t>(index) % kAccountStarts.size()].baseCash;
    // For the first account 1000000 to 1500000 units, both included, kept in thousandths.
    std::int64_t cash = (baseCash + Below(random, baseCash / 2 + 1)) * kThousandths;
    BrokerAccount account(key, cash, orderIdBase, dealIdBase);
    std::vector<const SimStock*> stocks = StocksOf(universe, account.MarketNumber());
    // Without stocks the account has cash only; drawing from an empty list would divide by zero in
    // Below.
    if (stocks.empty()) {
        return account;
    }
    SeedHoldings(account, random, Draw(random, stocks, kHoldingsPerAccount), prices);

    std::int64_t today = MarketDayOf(key.market, startUnixSeconds);
    std::vector<std::int64_t> days;
    // Walks back from yesterday and puts each weekday in front, so days ends up oldest first. A
    // start on a Wednesday gives the Wednesday, Thursday and Friday before, then Monday and
    // Tuesday. Public holidays are not left out.
    for (std::int64_t day = today - 1; static_cast<int>(days.size()) < kHistoryDays; --day) {
        if (!IsWeekend(day)) {
            days.insert(days.begin(), day);
        }
    }
    for (std::int64_t day : days) {
        SeedHistoryDay(account, random, stocks, prices, MarketDayStart(key.market, day));
    }
    return account;
}

}  // namespace hostsim
