#pragma once
// Codec of the stocks-of-a-plate message (1027). Its items are stock-list records with a table of their own:
// "Market" on the wire, no "StockID" or "ListTime".
#include "selvane/codecs/quote/PlateSubIDsRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPlateSubIDs : public CProtoFlatCodec<PlateSubIDs_Req, PlateSubIDs_Ret> {
public:
    explicit CProtoPlateSubIDs(PlateSubIDs_Req* req = nullptr, PlateSubIDs_Ret* ret = nullptr);
};
