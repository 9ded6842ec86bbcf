#pragma once
// Codec of the batch basic-price push (1030): the records and tables of the batch basic-price message.
#include "selvane/codecs/quote/ProtoBatchBasic.h"

using PushBatchBasic_ReqArrItem = BatchBasic_ReqArrItem;
using PushBatchBasic_Req = BatchBasic_Req;
using PushBatchBasic_SubSnapshotArrItem = BatchBasic_SubSnapshotArrItem;
using PushBatchBasic_Ret = BatchBasic_Ret;

class CProtoPushBatchBasic : public CProtoBatchBasic {
public:
    explicit CProtoPushBatchBasic(PushBatchBasic_Req* req = nullptr, PushBatchBasic_Ret* ret = nullptr);
};
