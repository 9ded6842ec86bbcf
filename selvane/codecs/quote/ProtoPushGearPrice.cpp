/*
 * Hands both records to the order-book codec, whose tables serve the push.
 */
#include "selvane/codecs/quote/ProtoPushGearPrice.h"

CProtoPushGearPrice::CProtoPushGearPrice(PushGearPrice_Req* req, PushGearPrice_Ret* ret)
    : CProtoGearPrice(req, ret) {}
