#pragma once
// Codec of the suspension-days message (1039). Each "StockSuspendArr" item holds its own "SuspendArr".
// Replies are written only: ParseRetJson refuses.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/SuspendRecords.h"

class CProtoSuspend : public CProtoFlatCodec<Suspend_Req, Suspend_Ret> {
public:
    explicit CProtoSuspend(Suspend_Req* req = nullptr, Suspend_Ret* ret = nullptr);
};
