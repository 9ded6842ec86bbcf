#pragma once
// Codec of the HK account query (6007). Its reply carries the body whatever its ErrCode.
#include "selvane/codecs/trade/HKQueryRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoQueryHKAccInfo : public CProtoFlatCodec<QueryHKAccInfo_Req, QueryHKAccInfo_Ret> {
public:
    explicit CProtoQueryHKAccInfo(QueryHKAccInfo_Req* req = nullptr, QueryHKAccInfo_Ret* ret = nullptr);
};
