#pragma once
// Codec of the subscribe message (1005): kind, market and code, echoed in the reply.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/StockSubRecords.h"

class CProtoStockSub : public CProtoFlatCodec<StockSub_Req, StockSub_Ret> {
public:
    explicit CProtoStockSub(StockSub_Req* req = nullptr, StockSub_Ret* ret = nullptr);
};
