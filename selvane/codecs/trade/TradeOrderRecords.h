#pragma once
// Records of the order-side trade messages: place order (6003, 7003), order status (6004, 7004), change
// order (6005, 7005) and trade unlock (6006). The HK and US protocols of a message share its records.
// A body member named ErrCode (the order's own code) hides the header's; the header's is ProtoHead::ErrCode.
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoHead.h"

struct PlaceOrder_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int32_t OrderSide = 0;
    std::int32_t OrderType = 0;
    std::int32_t Price = 0;
    std::int64_t Qty = 0;
    std::int32_t PriceMode = 0;
    std::string StockCode;
};

struct PlaceOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int64_t LocalID = 0;
    std::int32_t SvrResult = 0;
    std::int64_t OrderID = 0;
    std::int32_t OrderType = 0;
    std::int32_t OrderSide = 0;
    std::int32_t Status = 0;
    std::wstring StockCode;
    std::wstring StockName;
    std::int64_t Price = 0;
    std::int64_t Qty = 0;
    std::int64_t DealtQty = 0;
    std::int32_t DealtAvgPrice = 0;
    std::int64_t SubmitedTime = 0;
    std::int64_t UpdatedTime = 0;
    std::int32_t ErrCode = 0;
};

struct SetOrderStatus_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int32_t SetOrderStatus = 0;
    std::int64_t OrderID = 0;
    std::int64_t LocalID = 0;
};

struct SetOrderStatus_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int64_t OrderID = 0;
    std::int64_t LocalID = 0;
    std::int32_t SvrResult = 0;
};

struct ChangeOrder_Req : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int64_t OrderID = 0;
    std::int64_t LocalID = 0;
    std::int32_t Price = 0;
    std::int64_t Qty = 0;
};

struct ChangeOrder_Ret : ProtoHead {
    std::int32_t EnvType = 0;
    std::int32_t Cookie = 0;
    std::int64_t OrderID = 0;
    std::int64_t LocalID = 0;
    std::int32_t SvrResult = 0;
};

// The codec copies the password texts between the JSON tree and this record and nowhere else; whoever
// reads a request into it wipes them once the host has taken them.
struct UnlockTrade_Req : ProtoHead {
    std::int32_t Cookie = 0;
    std::string Password;
    std::string PasswordMD5;
};

struct UnlockTrade_Ret : ProtoHead {
    std::int32_t Cookie = 0;
    std::int32_t SvrResult = 0;
};
