#pragma once
// Codec of the unsubscribe message (1006): the bodies and tables of the subscribe message.
#include "selvane/codecs/quote/ProtoStockSub.h"

using StockUnSub_Req = StockSub_Req;
using StockUnSub_Ret = StockSub_Ret;

class CProtoStockUnSub : public CProtoStockSub {
public:
    explicit CProtoStockUnSub(StockUnSub_Req* req = nullptr, StockUnSub_Ret* ret = nullptr);
};
