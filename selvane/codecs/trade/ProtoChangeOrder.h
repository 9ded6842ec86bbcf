#pragma once
// Codec of the change-order message (6005, 7005). Its reply carries the body whatever its ErrCode.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/TradeOrderRecords.h"

class CProtoChangeOrder : public CProtoFlatCodec<ChangeOrder_Req, ChangeOrder_Ret> {
public:
    explicit CProtoChangeOrder(ChangeOrder_Req* req = nullptr, ChangeOrder_Ret* ret = nullptr);
};
