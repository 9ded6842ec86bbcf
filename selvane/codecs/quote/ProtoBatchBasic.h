#pragma once
// Codec of the batch basic-price message (1023). Both bodies hold one array and no plain member, so a body
// that is present is always read for its array, and a reply without items still carries its array key.
#include "selvane/codecs/quote/BatchBasicRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoBatchBasic : public CProtoFlatCodec<BatchBasic_Req, BatchBasic_Ret> {
public:
    explicit CProtoBatchBasic(BatchBasic_Req* req = nullptr, BatchBasic_Ret* ret = nullptr);
};
