#pragma once
// Records of the stock-list message (1014). The item record is also that of the stocks of a plate (1027).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct StockList_Req : ProtoHead {
    std::int32_t Market = 0;
    std::int32_t StockType = 0;
};

struct StockList_BasicInfoArrItem {
    std::int64_t StockID = 0;
    std::int32_t LotSize = 0;
    std::int32_t StockType = 0;
    std::int32_t Market = 0;  // not on the wire in 1014: the handler puts the requested market here
    std::string StockCode;
    std::string StockName;
    std::int32_t StockChildType = 0;
    std::int64_t OwnerStockID = 0;  // host ID of the underlying stock, never on the wire
    std::string OwnerStockCode;
    std::int32_t OwnerMarketType = 0;
    std::string ListTime;
};

struct StockList_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::vector<StockList_BasicInfoArrItem> BasicInfoArr;
};
