#pragma once
// Codec of the trade unlock (6006). Its reply carries the body whatever its ErrCode. The password texts
// pass between the JSON tree and the record and nowhere else.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/TradeOrderRecords.h"

class CProtoUnlockTrade : public CProtoFlatCodec<UnlockTrade_Req, UnlockTrade_Ret> {
public:
    explicit CProtoUnlockTrade(UnlockTrade_Req* req = nullptr, UnlockTrade_Ret* ret = nullptr);
};
