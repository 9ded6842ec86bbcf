#pragma once
// Codec of the US deal push (7201). A push has no request record: the request side is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPushUSDeal : public CProtoFlatCodec<ProtoHead, PushUSDeal_Ret> {
public:
    explicit CProtoPushUSDeal(ProtoHead* req = nullptr, PushUSDeal_Ret* ret = nullptr);
};
