#pragma once
// One stock of the simulated market.
#include <string>

#include "platform/WinTypes.h"

namespace hostsim {

// Security types as this host numbers them.
enum SimStockType : int {
    SIM_STOCK_EQUITY = 3,
    SIM_STOCK_ETF = 4,
    SIM_STOCK_WARRANT = 5,
    SIM_STOCK_PLATE = 6,  // plates are described like stocks, outside the universe
};

struct SimStock {
    INT64 id = 0;
    int market = 0;
    std::wstring code;
    std::wstring name;
    int lotSize = 0;
    int stockType = SIM_STOCK_EQUITY;
    int childType = 0;
    INT64 ownerId = 0;       // underlying stock of a warrant, else 0
    int referencePrice = 0;  // thousandths; the price the simulated market starts from
    bool suspended = false;  // on every day the market runs: it never trades
};

}  // namespace hostsim
