/*
 * Makes large K-line and ex-right data in which one stock turns up in several groups, with older
 * and newer versions of the same bar or event. Both makers build one shuffled stock list and then
 * walk kGroups, whose plans set the day, the version and the share of stocks of each group. A
 * single seeded generator serves the shuffles and the values in turn, so adding, removing or
 * moving a draw changes everything drawn after it.
 */
#include "tools/histdata-builder/ManyStocksDataFile.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace histbuild {

namespace {

constexpr uint32_t kFirstDay = 1765756800;  // 2025-12-15 00:00:00 UTC
constexpr uint32_t kDaySeconds = 86400;
constexpr uint32_t kDayKLineType = 2;
constexpr int kMarkets = 3;

// The groups in file order: the day of their bars, their version and which stocks they hold (every n-th).
struct GroupPlan {
    uint32_t day;
    const char* version;
    size_t every;
};

// With 20 stocks the groups hold 20, 20, 5 and 4 records.
constexpr GroupPlan kGroups[] = {
    {1, "20261215080000", 1},  // every stock
    {0, "20261215070000", 1},  // an earlier bar of every stock
    {1, "20261215090000", 4},  // a newer version of the first bar
    {0, "20261215060000", 5},  // a stale version of the earlier bar
};

struct Stock {
    uint64_t id;
    uint64_t market;
    std::string code;
};

// Ids spread over the signed range, so that their order differs from the order of the file.
std::vector<Stock> ShuffledStocks(int count, std::mt19937& random) {
    // count must not be negative, since the cast would turn it into a huge size; zero gives groups
    // without records.
    std::vector<Stock> stocks(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The product is taken in 64 bits, so ids do not wrap and stay distinct.
        const uint64_t id = static_cast<uint64_t>(i) * 2654435761u + 17;
        // Each seventh id is complemented, which sets the top bit and makes it negative when read
        // as signed: i = 0 gives id 17, stored as ~17 or -18, with market 1 and code "100000".
        stocks[static_cast<size_t>(i)] =
            Stock{i % 7 == 0 ? ~id : id, static_cast<uint64_t>(i % kMarkets + 1), std::to_string(100000 + i)};
    }
    // The standard fixes the numbers of mt19937 but not how shuffle uses them, so one seed may
    // give another order with another standard library.
    std::shuffle(stocks.begin(), stocks.end(), random);
    return stocks;
}

// The group's stocks, in an order of their own.
template <class Add>
void ForEachGroupStock(const std::vector<Stock>& stocks, const GroupPlan& plan, std::mt19937& random,
                       Add add) {
    std::vector<size_t> order(stocks.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) {
        // Picks by position in the shared list, not by place in this group's order: every = 4
        // takes positions 0, 4, 8 and so on, whatever the shuffle did.
        if (i % plan.every == 0) add(stocks[i]);
    }
}

}  // namespace

std::vector<APKline::KlineGroup> MakeManyStocksKLineGroups(int stocks, uint32_t seed) {
    std::mt19937 random(seed);
    const std::vector<Stock> list = ShuffledStocks(stocks, random);
    std::vector<APKline::KlineGroup> groups;
    for (const GroupPlan& plan : kGroups) {
        APKline::KlineGroup& group = groups.emplace_back();
        group.set_kline_type(kDayKLineType);
        group.set_update_time(plan.version);
        ForEachGroupStock(list, plan, random, [&](const Stock& stock) {
            APKline::KlineItem* item = group.add_kline_record();
            item->set_stock_id(stock.id);
            item->set_market_code(stock.market);
            item->set_stock_code(stock.code);
            item->set_time_key(kFirstDay + plan.day * kDaySeconds);
            // The id sets the price level, so a stock's bars differ only in the last three digits:
            // id 2654435778 gives 1778000000 plus 0 to 999. The base of 1000000000 keeps the
            // lowest price above zero in unsigned arithmetic.
            const uint64_t price = 1000000000ull + (stock.id % 1000) * 1000000ull + random() % 1000;
            item->set_open_price(price);
            item->set_close_price(price + 1000000);
            item->set_highest_price(price + 2000000);
            item->set_lowest_price(price - 1000000);
            item->set_volume(random() % 1000000);
            item->set_turnover(random() % 10000000);
            item->set_pe(random() % 100000);
            item->set_turnover_rate(random() % 10000);
        });
    }
    return groups;
}

std::vector<ExRightGroup> MakeManyStocksExRightGroups(int stocks, uint32_t seed) {
    std::mt19937 random(seed);
    const std::vector<Stock> list = ShuffledStocks(stocks, random);
    std::vector<ExRightGroup> groups;
    for (const GroupPlan& plan : kGroups) {
        ExRightGroup& group = groups.emplace_back();
        group.set_update_time(plan.version);
        ForEachGroupStock(list, plan, random, [&](const Stock& stock) {
            ExRight_Item* item = group.add_exright_record();
            item->set_stock_id(stock.id);
            item->set_market_code(stock.market);
            item->set_stock_code(stock.code);
            // Adding to a date written as a number works only within the month: day 1 gives
            // 20251216.
            item->set_ex_date(20251215 + plan.day);
            item->set_ert_flag(random() % 64);
            item->set_split_base(random() % 10);
            item->set_dividend_amount(random() % 1000000);
            // The cast comes before the subtraction so that the result can be negative; it runs
            // from -100000 to 99999.
            item->set_fwd_factor_a(static_cast<int64_t>(random() % 200000) - 100000);
            item->set_sc_txt("event " + stock.code);
        });
    }
    return groups;
}

}  // namespace histbuild
