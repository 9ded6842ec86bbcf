#pragma once
// Records of the stocks-of-a-plate message (1027); its items are stock-list items.
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/quote/StockListRecords.h"

struct PlateSubIDs_Req : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;  // the plate's code
};

struct PlateSubIDs_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<StockList_BasicInfoArrItem> PlateSubIDsArr;
};
