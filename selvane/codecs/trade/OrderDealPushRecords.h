#pragma once
// Records of the order and deal subscription (6100, 7100) and of the pushes it asks for (6200, 7200, 6201,
// 7201). A push record is the header, EnvType and the members of its item record; the pushes have no
// request record. In the order pushes ErrCode names the order's code; the header's is ProtoHead::ErrCode.
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/trade/TradeItemRecords.h"

// OrderID: server order ids separated by ","; empty: every order and deal of the environment.
struct SubHKOrderDeal_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::string OrderID;
    std::int32_t SubOrder = 0;
    std::int32_t SubDeal = 0;
    std::int32_t FirstPush = 0;
};

// SubOrderSuc, SubDealSuc: one "1" or "0" per requested id, separated by ",".
struct SubHKOrderDeal_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::string OrderID;
    std::string SubOrderSuc;
    std::string SubDealSuc;
};

using SubUSOrderDeal_Req = SubHKOrderDeal_Req;
using SubUSOrderDeal_Ret = SubHKOrderDeal_Ret;

struct PushHKOrder_Ret : ProtoHead, QueryHKOrder_HKOrderArrItem {
    using QueryHKOrder_HKOrderArrItem::ErrCode;
    std::int32_t EnvType = 0;
};

// The US order push carries the same members (its body leaves out ErrCode).
using PushUSOrder_Ret = PushHKOrder_Ret;

struct PushHKDeal_Ret : ProtoHead, QueryHKHisDeal_HKDealArrItem {
    std::int32_t EnvType = 0;
};

struct PushUSDeal_Ret : ProtoHead, QueryUSHisDeal_USDealArrItem {
    std::int32_t EnvType = 0;
};
