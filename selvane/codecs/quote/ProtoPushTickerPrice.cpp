/*
 * Hands both records to the tick codec and adds no rows.
 */
#include "selvane/codecs/quote/ProtoPushTickerPrice.h"

CProtoPushTickerPrice::CProtoPushTickerPrice(PushTickerPrice_Req* req, PushTickerPrice_Ret* ret)
    : CProtoTickerPrice(req, ret) {}
