#pragma once
// Codec of the US order and deal subscription (7100). An error reply is the header alone.
#include "selvane/codecs/trade/OrderDealPushRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoSubUSOrderDeal : public CProtoFlatCodec<SubUSOrderDeal_Req, SubUSOrderDeal_Ret> {
public:
    explicit CProtoSubUSOrderDeal(SubUSOrderDeal_Req* req = nullptr, SubUSOrderDeal_Ret* ret = nullptr);
};
