#pragma once
// Codec of the HK order and deal subscription (6100). An error reply is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoSubHKOrderDeal : public CProtoFlatCodec<SubHKOrderDeal_Req, SubHKOrderDeal_Ret> {
public:
    explicit CProtoSubHKOrderDeal(SubHKOrderDeal_Req* req = nullptr, SubHKOrderDeal_Ret* ret = nullptr);
};
