#pragma once
// Codec of the US account query (7007). Its reply carries the body whatever its ErrCode.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSAccInfo : public CProtoFlatCodec<QueryUSAccInfo_Req, QueryUSAccInfo_Ret> {
public:
    explicit CProtoQueryUSAccInfo(QueryUSAccInfo_Req* req = nullptr, QueryUSAccInfo_Ret* ret = nullptr);
};
