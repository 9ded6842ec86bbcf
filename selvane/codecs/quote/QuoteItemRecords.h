#pragma once
// Item records that several quote messages share: the stock named by market and code in the requests for
// several stocks at once.
#include <cstdint>
#include <string>

// One stock of a request (1015, 1023 and its push form 1030, 1025, 1038 and 1039 items; also echoed in the
// 1039 reply).
struct QuoteStockItem {
    std::int32_t Market = 0;
    std::string StockCode;
};
