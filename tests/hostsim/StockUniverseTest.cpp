/*
 * Builds simulated hosts from seeds and checks the stock list they generate and the price steps
 * they report. Lookups go through IHostQuoteData, where a code and market give an id and the id
 * gives the details, while some tests read Universe() directly to walk the list or reach the step
 * ladder. Each test makes its own SimHost, so no state passes between tests. An id of 0 means that
 * no stock was found.
 */
#include <gtest/gtest.h>

#include <set>

#include "hostsim/services/SimHost.h"

namespace {

using hostsim::SimHost;
using hostsim::SimHostOptions;

SimHostOptions Seeded(std::uint64_t seed) {
    SimHostOptions options;
    options.seed = seed;
    return options;
}

struct KnownStock {
    int market;
    const wchar_t* code;
    const wchar_t* name;
    int lotSize;
};

// Stocks every seed has, so that tests across the project can name them.
const KnownStock kKnown[] = {
    {1, L"00700", L"腾华控股", 100}, {1, L"00005", L"汇海银行", 400},  {1, L"13999", L"腾华认购证", 5000},
    {2, L"QLTX", L"量子科技", 1},    {3, L"600519", L"黔台酒业", 100}, {4, L"000001", L"深发银行", 100},
};

class HostSimUniverseSeeded : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(HostSimUniverseSeeded, KnownStocksResolveBothWays) {
    SimHost host(Seeded(GetParam()));
    IHostQuoteData& data = host.QuoteData();
    for (const KnownStock& known : kKnown) {
        INT64 id = data.GetStockIDByCode(known.code, known.market);
        ASSERT_NE(id, 0) << known.market;
        int market = 0, lotSize = 0;
        wchar_t code[HOST_CODE_UNITS] = {};
        wchar_t name[HOST_NAME_UNITS] = {};
        ASSERT_TRUE(data.GetStockInfo(id, &market, code, name, &lotSize, nullptr, nullptr, nullptr));
        EXPECT_EQ(market, known.market);
        EXPECT_STREQ(code, known.code);
        EXPECT_STREQ(name, known.name);
        EXPECT_EQ(lotSize, known.lotSize);
    }
}

TEST_P(HostSimUniverseSeeded, EveryStockRoundTripsAndCodesAreUniquePerMarket) {
    SimHost host(Seeded(GetParam()));
    std::set<std::pair<int, std::wstring>> seen;
    std::set<int> markets;
    for (const hostsim::SimStock& stock : host.Universe().Stocks()) {
        // insert reports false in second for a repeat. The key pairs market with code, so the same
        // code may appear in two markets but not twice in one.
        EXPECT_TRUE(seen.insert({stock.market, stock.code}).second);
        markets.insert(stock.market);
        EXPECT_EQ(host.QuoteData().GetStockIDByCode(stock.code.c_str(), stock.market), stock.id);
        EXPECT_FALSE(stock.name.empty());
        EXPECT_GT(stock.lotSize, 0);
        // Strictly less, since a caller's buffer of HOST_CODE_UNITS must also hold the terminating
        // null.
        EXPECT_LT(stock.code.size(), static_cast<std::size_t>(HOST_CODE_UNITS));
    }
    EXPECT_EQ(markets, (std::set<int>{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(HostSim, HostSimUniverseSeeded, ::testing::Values(1, 2, 987654321));

TEST(HostSimUniverse, SameSeedSameUniverseOtherSeedOtherDraw) {
    SimHost first(Seeded(7)), again(Seeded(7)), other(Seeded(8));
    // Rows keep the order of Stocks(), so equal listings need the same stocks in the same order.
    // One differing row is enough for the unequal case, as the known stocks are in both universes.
    auto listing = [](const SimHost& host) {
        std::vector<std::tuple<INT64, int, std::wstring, std::wstring, int>> rows;
        for (const auto& s : host.Universe().Stocks()) {
            rows.emplace_back(s.id, s.market, s.code, s.name, s.lotSize);
        }
        return rows;
    };
    EXPECT_EQ(listing(first), listing(again));
    EXPECT_NE(listing(first), listing(other));
}

TEST(HostSimUniverse, UnknownStocksAreRefused) {
    SimHost host;
    IHostQuoteData& data = host.QuoteData();
    EXPECT_EQ(data.GetStockIDByCode(L"00700", 2), 0);  // right code, wrong market
    // Codes match exactly: dropping a leading zero from 00700 finds nothing.
    EXPECT_EQ(data.GetStockIDByCode(L"0700", 1), 0);
    EXPECT_EQ(data.GetStockIDByCode(nullptr, 1), 0);
    // A value no market has, so that the last check shows a refused call leaves the output as it
    // was.
    int market = -5;
    EXPECT_FALSE(data.GetStockInfo(0, &market, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(data.GetStockInfo(123456789, &market, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(market, -5);
}

TEST(HostSimUniverse, WarrantNamesItsUnderlyingAndOutputsAreOptional) {
    SimHost host;
    IHostQuoteData& data = host.QuoteData();
    INT64 warrant = data.GetStockIDByCode(L"13999", 1);
    INT64 owner = -1;
    int type = 0;
    ASSERT_TRUE(data.GetStockInfo(warrant, nullptr, nullptr, nullptr, nullptr, &type, nullptr, &owner));
    EXPECT_EQ(owner, data.GetStockIDByCode(L"00700", 1));
    EXPECT_EQ(type, hostsim::SIM_STOCK_WARRANT);
    // owner goes in as the id of 00700 and is overwritten by the result, which is 0 because that
    // stock has no underlying.
    ASSERT_TRUE(data.GetStockInfo(owner, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &owner));
    EXPECT_EQ(owner, 0);
}

struct StepCase {
    int market;
    int price;
    int step;
};

class HostSimPriceStepLadder : public ::testing::TestWithParam<StepCase> {};

TEST_P(HostSimPriceStepLadder, StepAtPriceFollowsTheLadder) {
    const StepCase& c = GetParam();
    SimHost host;
    // GetPriceSpread takes a stock id rather than a market, so one known stock per market selects
    // the ladder.
    const wchar_t* code = c.market == 1   ? L"00700"
                          : c.market == 2 ? L"QLTX"
                          : c.market == 3 ? L"600519"
                                          : L"000001";
    INT64 id = host.QuoteData().GetStockIDByCode(code, c.market);
    EXPECT_EQ(host.QuoteData().GetPriceSpread(id, c.price, 1), c.step);
}

// Pairs such as 249 and 250 sit on both sides of a band edge. The edge belongs to the upper band:
// in market 1, 249 steps by 1 and 250 by 5, and 9999 steps by 10 and 10000 by 20.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimPriceStepLadder,
    ::testing::Values(StepCase{1, 10, 1}, StepCase{1, 249, 1}, StepCase{1, 250, 5}, StepCase{1, 499, 5},
                      StepCase{1, 500, 10}, StepCase{1, 1234, 10}, StepCase{1, 9999, 10},
                      StepCase{1, 10000, 20}, StepCase{1, 19999, 20}, StepCase{1, 20000, 50},
                      StepCase{1, 350000, 200}, StepCase{1, 999999, 500}, StepCase{1, 1000000, 1000},
                      StepCase{1, 9995000, 5000}, StepCase{2, 999, 1}, StepCase{2, 1000, 10},
                      StepCase{2, 120350, 10}, StepCase{3, 1650000, 10}, StepCase{4, 500, 10}),
    [](const auto& info) {
        // Gives names such as m1_p250. GoogleTest needs them unique, so two cases with the same
        // market and price would clash.
        std::string name = "m";
        name += std::to_string(info.param.market);
        name += "_p";
        name += std::to_string(info.param.price);
        return name;
    });

TEST(HostSimPriceStep, UnknownStockHasNoStepAndHkLikeMarketsUseTheHkLadder) {
    SimHost host;
    EXPECT_EQ(host.QuoteData().GetPriceSpread(0, 1234, 1), 0);
    // The universe lists stocks for markets 1 to 4, so there is no stock id for 5 or 6 and the
    // ladder is asked directly.
    const hostsim::PriceStepLadder& ladder = host.Universe().Ladder();
    for (int market : {5, 6}) {
        EXPECT_EQ(ladder.StepAt(market, 10000), ladder.StepAt(1, 10000));
        EXPECT_EQ(ladder.StepAt(market, 300), ladder.StepAt(1, 300));
    }
    EXPECT_EQ(ladder.StepAt(7, 1234), 0);
}

}  // namespace
