/*
 * Builds a small data set from fixed stock and K-line type tables, with values drawn from one
 * seeded generator. For each stock, MakeSampleDataSet makes one K-line package per type and then
 * one ex-right package, each holding a single data file with a single group. The generator is
 * passed by reference through all of these steps, so the order of the calls decides the values.
 * The same options therefore give the same data set.
 */
#include "tools/histdata-builder/SampleDataSet.h"

#include "tools/histdata-builder/DataFileWriter.h"

namespace histbuild {

namespace {

struct SampleStock {
    uint64_t stockId;
    uint64_t market;
    const char* code;
    const char* marketToken;
};

const SampleStock kStocks[] = {
    {1001, 1, "01234", "hk"},
    {2002, 2, "VRNX", "us"},
    {3003, 3, "600123", "cn"},
};

struct SampleKLineType {
    uint32_t klineType;
    const char* token;
    uint32_t step;
};

const SampleKLineType kTypes[] = {{2, "day", 86400}, {6, "5min", 300}};

// Deterministic pseudo-random numbers (a linear congruential step).
class SampleRandom {
public:
    // Adding 1 gives seed 0 a nonzero start state.
    explicit SampleRandom(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    uint32_t Next(uint32_t range) {
        // The step relies on unsigned 32-bit wrap-around.
        m_state = m_state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the lowest 8 are dropped.
        // range must not be zero, and values stay below 2^24 however large it is.
        return (m_state >> 8) % range;
    }

private:
    uint32_t m_state;
};

APKline::KlineGroup MakeKLineGroup(const SampleStock& stock, const SampleKLineType& type,
                                   const SampleOptions& options, SampleRandom& random) {
    APKline::KlineGroup group;
    group.set_kline_type(type.klineType);
    group.set_update_time(options.updateTime);
    uint64_t price = 10000000000ull + random.Next(1000) * 10000000ull;  // about 10 to 20 units
    for (int i = 0; i < options.barsPerFile; ++i) {
        APKline::KlineItem* item = group.add_kline_record();
        item->set_stock_id(stock.stockId);
        item->set_market_code(stock.market);
        item->set_stock_code(stock.code);
        // Bars follow each other without gaps for nights or weekends: bar 3 is 259200 seconds
        // after the first for day bars and 900 for 5-minute bars.
        item->set_time_key(1765756800u + static_cast<uint32_t>(i) * type.step);
        // The move is never negative, so close is at least open, and the margins of 5000000 keep
        // highest and lowest outside both. From 12000000000 a move of 50000000 gives close
        // 12050000000, highest 12055000000 and lowest 11995000000.
        const uint64_t move = random.Next(200) * 1000000ull;
        item->set_open_price(price);
        item->set_close_price(price + move);
        item->set_highest_price(price + move + 5000000ull);
        item->set_lowest_price(price - 5000000ull);
        item->set_volume(100000 + random.Next(900000));
        item->set_turnover(item->volume() * 12345ull);
        item->set_pe(15000 + random.Next(5000));
        item->set_turnover_rate(random.Next(300000));
        // The next bar opens at this bar's close.
        price += move;
    }
    return group;
}

ExRightGroup MakeExRightGroup(const SampleStock& stock, const SampleOptions& options, SampleRandom& random) {
    ExRightGroup group;
    group.set_update_time(options.updateTime);
    for (uint32_t i = 0; i < 3; ++i) {
        ExRight_Item* item = group.add_exright_record();
        item->set_stock_id(stock.stockId);
        item->set_market_code(stock.market);
        item->set_stock_code(stock.code);
        // One event every 365 days: 1700000000, 1731536000 and 1763072000.
        item->set_ex_date(1700000000u + i * 31536000u);
        item->set_ert_flag(64);
        item->set_dividend_base(10);
        item->set_dividend_amount(100000 + random.Next(100000));
        // The cast to a signed type comes before the minus; negating the unsigned number would
        // wrap to a large positive one.
        item->set_fwd_factor_a(-static_cast<int64_t>(random.Next(100000)));
        item->set_fwd_factor_b(100000);
        item->set_bwd_factor_a(100000 + random.Next(1000));
        item->set_bwd_factor_b(0);
        item->set_sc_txt("每10股派息");
        item->set_tc_txt("每10股派息");
    }
    return group;
}

}  // namespace

CDataSet MakeSampleDataSet(const SampleOptions& options) {
    CDataSet dataSet;
    // A K-line group takes 1 + 4 draws per bar, 81 for 20 bars, and an ex-right group takes 9.
    // Another bar count thus changes the values of all later packages, while a stock added at the
    // end of kStocks leaves the earlier ones as they were.
    SampleRandom random(options.seed);
    for (const SampleStock& stock : kStocks) {
        for (const SampleKLineType& type : kTypes) {
            // Gives "hk_day_01234", so the package is "hk_day_01234.zip" and its entry
            // "hk_day_01234_0"; the ex-right name below has no type part.
            const std::string name = std::string(stock.marketToken) + "_" + type.token + "_" + stock.code;
            PackageSpec package{name + ".zip", options.updateTime, {}};
            package.entries.push_back(ZipEntrySpec{
                name + "_0", BuildKLineDataFile({MakeKLineGroup(stock, type, options, random)}), true});
            dataSet.AddKLinePackage(std::move(package));
        }
        const std::string name = std::string(stock.marketToken) + "_" + stock.code;
        PackageSpec package{name + ".zip", options.updateTime, {}};
        package.entries.push_back(ZipEntrySpec{
            name + "_0", BuildExRightDataFile({MakeExRightGroup(stock, options, random)}), true});
        dataSet.AddExRightPackage(std::move(package));
    }
    return dataSet;
}

}  // namespace histbuild
