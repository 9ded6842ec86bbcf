#pragma once
// Codec of the tick push (1033): the records, tables and array providers of the tick message; generic, so
// the push always carries "RetData".
#include "selvane/codecs/quote/ProtoTickerPrice.h"

using PushTickerPrice_Req = TickerPrice_Req;
using PushTickerPrice_TickerArrItem = TickerPrice_TickerArrItem;
using PushTickerPrice_Ret = TickerPrice_Ret;

class CProtoPushTickerPrice : public CProtoTickerPrice {
public:
    explicit CProtoPushTickerPrice(PushTickerPrice_Req* req = nullptr, PushTickerPrice_Ret* ret = nullptr);
};
