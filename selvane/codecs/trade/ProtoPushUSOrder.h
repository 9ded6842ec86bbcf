#pragma once
// Codec of the US order push (7200). A push has no request record: the request side is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPushUSOrder : public CProtoFlatCodec<ProtoHead, PushUSOrder_Ret> {
public:
    explicit CProtoPushUSOrder(ProtoHead* req = nullptr, PushUSOrder_Ret* ret = nullptr);
};
