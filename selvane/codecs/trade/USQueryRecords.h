#pragma once
// Records of the US trade queries (7007-7012). Requests and the account reply are those of the HK twins;
// the list replies have their own array keys.
#include <cstdint>
#include <vector>

#include "selvane/codecs/trade/HKQueryRecords.h"

using QueryUSAccInfo_Req = QueryHKAccInfo_Req;
using QueryUSAccInfo_Ret = QueryHKAccInfo_Ret;
using QueryUSOrder_Req = QueryHKOrder_Req;
using QueryUSPosition_Req = QueryHKPosition_Req;
using QueryUSDeal_Req = QueryHKDeal_Req;
using QueryUSHisOrder_Req = QueryHKHisOrder_Req;
using QueryUSHisDeal_Req = QueryHKHisDeal_Req;

struct QueryUSOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryUSOrder_USOrderArrItem> USOrderArr;
};

struct QueryUSPosition_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryUSPosition_USPositionArrItem> USPositionArr;
};

struct QueryUSDeal_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryUSDeal_USDealArrItem> USDealArr;
};

struct QueryUSHisOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryUSHisOrder_USOrderArrItem> USOrderArr;
};

struct QueryUSHisDeal_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryUSHisDeal_USDealArrItem> USDealArr;
};
