#pragma once
// Codec of the stock-list message (1014). Generic: its reply carries "RetData" whatever ErrCode says.
#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/quote/StockListRecords.h"

class CProtoStockList : public CProtoGenericCodec<StockList_Req, StockList_Ret> {
public:
    explicit CProtoStockList(StockList_Req* req = nullptr, StockList_Ret* ret = nullptr);
};
