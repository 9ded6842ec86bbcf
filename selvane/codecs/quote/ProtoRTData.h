#pragma once
// Codec of the intraday-data message (1010): one "RTDataArr" item per minute.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/RTDataRecords.h"

class CProtoRTData : public CProtoFlatCodec<RTData_Req, RTData_Ret> {
public:
    explicit CProtoRTData(RTData_Req* req = nullptr, RTData_Ret* ret = nullptr);
};
