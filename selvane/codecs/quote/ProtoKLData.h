#pragma once
// Codec of the K-line message (1011): adjustment, period, market and code, then "KLDataArr".
#include "selvane/codecs/quote/KLDataRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoKLData : public CProtoFlatCodec<KLData_Req, KLData_Ret> {
public:
    explicit CProtoKLData(KLData_Req* req = nullptr, KLData_Ret* ret = nullptr);

    // The request table, which the K-line push shares for its request form.
    static ProtoTable<KLData_Req> RequestTable();
};
