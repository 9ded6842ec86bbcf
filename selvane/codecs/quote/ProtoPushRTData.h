#pragma once
// Codec of the intraday push (1034): the records and tables of the intraday-data message.
#include "selvane/codecs/quote/ProtoRTData.h"

using PushRTData_Req = RTData_Req;
using PushRTData_RTDataArrItem = RTData_RTDataArrItem;
using PushRTData_Ret = RTData_Ret;

class CProtoPushRTData : public CProtoRTData {
public:
    explicit CProtoPushRTData(PushRTData_Req* req = nullptr, PushRTData_Ret* ret = nullptr);
};
