/*
 * Hands both records to the intraday codec, whose tables serve the push.
 */
#include "selvane/codecs/quote/ProtoPushRTData.h"

CProtoPushRTData::CProtoPushRTData(PushRTData_Req* req, PushRTData_Ret* ret) : CProtoRTData(req, ret) {}
