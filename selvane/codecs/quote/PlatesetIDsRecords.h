/*
 * Plain records for listing the plates of one class in one market; the reply has the request's two
 * body members beside the list, and each plate names its own market.
 */
#pragma once
// Records of the plate-set message (1026).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct PlatesetIDs_Req : ProtoHead {
    std::int32_t PlateClass = 0;
    std::int32_t Market = 0;
};

struct PlatesetIDs_PlatesetIDsArrItem {
    std::int32_t Market = 0;
    std::string StockCode;
    std::string StockName;
    std::int64_t StockID = 0;
};

struct PlatesetIDs_Ret : ProtoHead {
    std::int32_t PlateClass = 0;
    std::int32_t Market = 0;
    std::vector<PlatesetIDs_PlatesetIDsArrItem> PlatesetIDsArr;
};
