#pragma once
// The seeded stock universe of the simulated market: a fixed set of well-known stocks in markets 1 to 4
// that every seed has, plus stocks drawn from the seed. The same seed always gives the same universe.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/market/PriceStepLadder.h"
#include "hostsim/market/SeededRandom.h"
#include "hostsim/market/SimStock.h"

namespace hostsim {

class StockUniverse {
public:
    static constexpr int kDrawnPerMarket = 30;

    explicit StockUniverse(std::uint64_t seed);

    const SimStock* FindById(INT64 id) const;
    const SimStock* FindByCode(int market, const std::wstring& code) const;
    const std::vector<SimStock>& Stocks() const { return m_stocks; }
    const PriceStepLadder& Ladder() const { return m_ladder; }
    std::uint64_t Seed() const { return m_seed; }

private:
    void AddFixedStocks();
    void AddDrawnStocks();
    void Add(SimStock stock);
    INT64 NextId(int market);

    std::uint64_t m_seed;
    SeededRandom m_random;
    PriceStepLadder m_ladder;
    std::vector<SimStock> m_stocks;
    std::map<INT64, std::size_t> m_byId;
    std::map<std::pair<int, std::wstring>, std::size_t> m_byCode;
    std::map<int, INT64> m_serials;
};

}  // namespace hostsim
