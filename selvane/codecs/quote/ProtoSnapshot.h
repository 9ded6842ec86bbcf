#pragma once
// Codec of the snapshot message (1015): "StockArr" asked, one "SnapshotArr" item per stock. Generic: its
// reply carries "RetData" whatever ErrCode says.
#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/quote/SnapshotRecords.h"

class CProtoSnapshot : public CProtoGenericCodec<Snapshot_Req, Snapshot_Ret> {
public:
    explicit CProtoSnapshot(Snapshot_Req* req = nullptr, Snapshot_Ret* ret = nullptr);
};
