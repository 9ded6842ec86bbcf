#pragma once
// Codec of the place-order message (6003, 7003). Its reply carries the body whatever its ErrCode.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/TradeOrderRecords.h"

class CProtoPlaceOrder : public CProtoFlatCodec<PlaceOrder_Req, PlaceOrder_Ret> {
public:
    explicit CProtoPlaceOrder(PlaceOrder_Req* req = nullptr, PlaceOrder_Ret* ret = nullptr);
};
