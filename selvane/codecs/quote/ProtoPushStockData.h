#pragma once
// Codec of the push-registration message (1008): registers or drops one kind of push for one stock.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/PushStockDataRecords.h"

class CProtoPushStockData : public CProtoFlatCodec<PushStockData_Req, PushStockData_Ret> {
public:
    explicit CProtoPushStockData(PushStockData_Req* req = nullptr, PushStockData_Ret* ret = nullptr);
};
