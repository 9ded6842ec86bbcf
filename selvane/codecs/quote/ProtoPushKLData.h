#pragma once
// Codec of the K-line push (1032): the K-line message's body without "DataStatus" in the items.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/PushKLDataRecords.h"

class CProtoPushKLData : public CProtoFlatCodec<PushKLData_Req, PushKLData_Ret> {
public:
    explicit CProtoPushKLData(PushKLData_Req* req = nullptr, PushKLData_Ret* ret = nullptr);
};
