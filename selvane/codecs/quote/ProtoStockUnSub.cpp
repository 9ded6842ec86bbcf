/*
 * Hands both records to the subscribe codec, whose layout serves unsubscribing too.
 */
#include "selvane/codecs/quote/ProtoStockUnSub.h"

CProtoStockUnSub::CProtoStockUnSub(StockUnSub_Req* req, StockUnSub_Ret* ret) : CProtoStockSub(req, ret) {}
