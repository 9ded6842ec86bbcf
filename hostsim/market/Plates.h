#pragma once
// The plate sets and plates (sectors) of the simulated market: a fixed table of sets per market and plate
// class, plates with Chinese names whose members are stocks of the universe (some fixed, some drawn from the
// seed). Plates are stocks of their own to the host (an ID, a market, a code and a name), outside the
// universe, so they neither trade nor appear in stock lists. Built once; read from any thread.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/market/StockUniverse.h"

namespace hostsim {

struct SimPlate {
    INT64 id = 0;
    int market = 0;
    std::wstring code;
    std::wstring name;
    std::vector<INT64> members;  // stock IDs of the universe, in the host's order
};

class PlateBook {
public:
    // Plate IDs count from this serial on in their market, far above the universe's.
    static constexpr INT64 kFirstPlateSerial = 0x100000;
    static constexpr int kDrawnMembers = 2;  // per industry plate, on top of its fixed members

    explicit PlateBook(const StockUniverse& universe);

    const SimPlate* FindById(INT64 id) const;
    const SimPlate* FindByCode(int market, const std::wstring& code) const;
    // The plate IDs of a plate set, in the host's order; null for a set the host does not have.
    const std::vector<INT64>* PlatesOf(INT64 platesetId) const;
    const std::vector<SimPlate>& Plates() const { return m_plates; }
    const std::map<INT64, std::vector<INT64>>& Platesets() const { return m_platesets; }

private:
    void AddPlate(const StockUniverse& universe, std::size_t row);
    void DrawMembers(const StockUniverse& universe, SimPlate& plate, int firstMarket, int lastMarket);

    std::vector<SimPlate> m_plates;
    std::map<INT64, std::size_t> m_byId;
    std::map<std::pair<int, std::wstring>, std::size_t> m_byCode;
    std::map<INT64, std::vector<INT64>> m_platesets;
};

}  // namespace hostsim
