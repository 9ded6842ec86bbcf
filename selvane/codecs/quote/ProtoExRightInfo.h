#pragma once
// Codec of the ex-right message (1025): "StockArr" asked, one "ExRightInfoArr" item per event. Generic: its
// reply carries "RetData" whatever ErrCode says.
#include "selvane/codecs/quote/ExRightInfoRecords.h"
#include "selvane/codecs/ProtoGenericCodec.h"

class CProtoExRightInfo : public CProtoGenericCodec<ExRightInfo_Req, ExRightInfo_Ret> {
public:
    explicit CProtoExRightInfo(ExRightInfo_Req* req = nullptr, ExRightInfo_Ret* ret = nullptr);
};
