#pragma once
// Codec of the tick message (1012). Generic: its reply carries "RetData" whatever ErrCode says.
#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/quote/TickerPriceRecords.h"

class CProtoTickerPrice : public CProtoGenericCodec<TickerPrice_Req, TickerPrice_Ret> {
public:
    explicit CProtoTickerPrice(TickerPrice_Req* req = nullptr, TickerPrice_Ret* ret = nullptr);
};
