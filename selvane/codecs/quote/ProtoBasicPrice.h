#pragma once
// Codec of the basic-price message (1001). With an ErrCode other than 0 its reply is the header alone,
// which is how every header-only error reply is written.
#include "selvane/codecs/quote/BasicPriceRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoBasicPrice : public CProtoFlatCodec<BasicPrice_Req, BasicPrice_Ret> {
public:
    explicit CProtoBasicPrice(BasicPrice_Req* req = nullptr, BasicPrice_Ret* ret = nullptr);
};
