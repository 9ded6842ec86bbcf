/*
 * Holds the data of the HK trade queries as plain records, each built on ProtoHead and each
 * carrying EnvType and Cookie ahead of its own members. A request adds its filters. A list reply
 * adds one vector of item records from TradeItemRecords.h, which the matching codec fills or
 * writes through a field table. Numbers start at 0 and texts start empty, so an untouched filter
 * text means no filtering.
 */
#pragma once
// Records of the HK trade queries: account (6007), today's orders (6008), positions (6009), today's deals
// (6010), history orders (6011) and history deals (6012). The US queries share the request records.
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/trade/TradeItemRecords.h"

struct QueryHKAccInfo_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
};

// The ten figures of the host's account record, in its order.
struct QueryHKAccInfo_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int64_t Power = 0;
    std::int64_t ZCJZ = 0;
    std::int64_t ZQSZ = 0;
    std::int64_t XJJY = 0;
    std::int64_t KQXJ = 0;
    std::int64_t DJZJ = 0;
    std::int64_t ZSJE = 0;
    std::int64_t ZGJDE = 0;
    std::int64_t YYJDE = 0;
    std::int64_t GPBZJ = 0;
};

// Filter texts: values separated by ","; empty keeps everything.
struct QueryHKOrder_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    // A number, unlike the filter texts beside it: left unset it is 0, not empty.
    std::int64_t OrderID = 0;
    std::string StatusFilterStr;
    std::string StockCode;
    std::string start_time;
    std::string end_time;
};

struct QueryHKOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    // The item type is also a base of PushHKOrder_Ret, which PushUSOrder_Ret aliases, so a member
    // changed there changes both order pushes.
    std::vector<QueryHKOrder_HKOrderArrItem> HKOrderArr;
};

struct QueryHKPosition_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::string StockType;
    std::string StockCode;
    // Both ratio bounds are texts, which keeps a bound left out ("") distinct from a bound of "0".
    std::string PLRatioMin;
    std::string PLRatioMax;
};

struct QueryHKPosition_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryHKPosition_HKPositionArrItem> HKPositionArr;
};

// Today's deals take no filter of their own.
struct QueryHKDeal_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
};

struct QueryHKDeal_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::vector<QueryHKDeal_HKDealArrItem> HKDealArr;
};

struct QueryHKHisOrder_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::string StatusFilterStr;
    std::string StockCode;
    std::string start_date;
    std::string end_date;
};

struct QueryHKHisOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    // History items have a field table of their own in ProtoQueryHKHisOrder.cpp; a field added for
    // today's orders does not appear here by itself.
    std::vector<QueryHKHisOrder_HKOrderArrItem> HKOrderArr;
};

struct QueryHKHisDeal_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::string StockCode;
    std::string start_date;
    std::string end_date;
};

struct QueryHKHisDeal_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    // The item type is also a base of PushHKDeal_Ret, so its members reach the HK deal push.
    std::vector<QueryHKHisDeal_HKDealArrItem> HKDealArr;
};
