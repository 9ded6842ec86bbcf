#pragma once
// Records of the broker-queue message (1028), also the body of the broker-queue push (1035).
#include <cstdint>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoHead.h"

struct BrokerQueue_Req : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
};

struct BrokerQueue_BrokerArrItem {
    std::int32_t BrokerID = 0;
    std::string BrokerName;
    std::int32_t BrokerPos = 0;  // position in the queue
};

struct BrokerQueue_Ret : ProtoHead {
    std::int32_t Market = 0;
    std::string StockCode;
    std::vector<BrokerQueue_BrokerArrItem> BrokerAskArr;
    std::vector<BrokerQueue_BrokerArrItem> BrokerBidArr;
};
