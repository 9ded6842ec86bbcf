#pragma once
// Codec of the order-status message (6004, 7004). Its reply carries the body whatever its ErrCode.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/TradeOrderRecords.h"

class CProtoSetOrderStatus : public CProtoFlatCodec<SetOrderStatus_Req, SetOrderStatus_Ret> {
public:
    explicit CProtoSetOrderStatus(SetOrderStatus_Req* req = nullptr, SetOrderStatus_Ret* ret = nullptr);
};
