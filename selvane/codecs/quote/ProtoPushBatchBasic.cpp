/*
 * Hands both records to the batch basic-price codec, whose tables serve the push.
 */
#include "selvane/codecs/quote/ProtoPushBatchBasic.h"

CProtoPushBatchBasic::CProtoPushBatchBasic(PushBatchBasic_Req* req, PushBatchBasic_Ret* ret)
    : CProtoBatchBasic(req, ret) {}
