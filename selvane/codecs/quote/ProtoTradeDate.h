#pragma once
// Codec of the trading-days message (1013). Generic: its reply carries "RetData" whatever ErrCode says.
// "TradeDateArr" holds plain strings, not objects.
#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/quote/TradeDateRecords.h"

class CProtoTradeDate : public CProtoGenericCodec<TradeDate_Req, TradeDate_Ret> {
public:
    explicit CProtoTradeDate(TradeDate_Req* req = nullptr, TradeDate_Ret* ret = nullptr);
};
