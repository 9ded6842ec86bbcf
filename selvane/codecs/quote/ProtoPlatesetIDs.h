#pragma once
// Codec of the plate-set message (1026): plate class and market, then one "PlatesetIDsArr" item per plate.
#include "selvane/codecs/quote/PlatesetIDsRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoPlatesetIDs : public CProtoFlatCodec<PlatesetIDs_Req, PlatesetIDs_Ret> {
public:
    explicit CProtoPlatesetIDs(PlatesetIDs_Req* req = nullptr, PlatesetIDs_Ret* ret = nullptr);
};
