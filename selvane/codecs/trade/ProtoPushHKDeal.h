#pragma once
// Codec of the HK deal push (6201). A push has no request record: the request side is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPushHKDeal : public CProtoFlatCodec<ProtoHead, PushHKDeal_Ret> {
public:
    explicit CProtoPushHKDeal(ProtoHead* req = nullptr, PushHKDeal_Ret* ret = nullptr);
};
