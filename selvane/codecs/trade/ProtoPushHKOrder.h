#pragma once
// Codec of the HK order push (6200). A push has no request record: the request side is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPushHKOrder : public CProtoFlatCodec<ProtoHead, PushHKOrder_Ret> {
public:
    explicit CProtoPushHKOrder(ProtoHead* req = nullptr, PushHKOrder_Ret* ret = nullptr);
};
