#pragma once
// Codec of the K-line message (1011): adjustment, period, market and code, then "KLDataArr".
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/KLDataRecords.h"

class CProtoKLData : public CProtoFlatCodec<KLData_Req, KLData_Ret> {
public:
    explicit CProtoKLData(KLData_Req* req = nullptr, KLData_Ret* ret = nullptr);
};
