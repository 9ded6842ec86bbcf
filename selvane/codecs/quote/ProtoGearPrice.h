#pragma once
// Codec of the order-book message (1002): levels wanted, then one item per level in "GearArr".
#include "selvane/codecs/quote/GearPriceRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoGearPrice : public CProtoFlatCodec<GearPrice_Req, GearPrice_Ret> {
public:
    explicit CProtoGearPrice(GearPrice_Req* req = nullptr, GearPrice_Ret* ret = nullptr);
};
