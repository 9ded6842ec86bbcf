#pragma once
// Codec of the broker-queue message (1028) and of its push (1035, the same reply with Protocol 1035).
// A reply reads only when both "BrokerAskArr" and "BrokerBidArr" are present and both read.
#include "selvane/codecs/quote/BrokerQueueRecords.h"
#include "selvane/codecs/ProtoFlatCodec.h"

class CProtoBrokerQueue : public CProtoFlatCodec<BrokerQueue_Req, BrokerQueue_Ret> {
public:
    explicit CProtoBrokerQueue(BrokerQueue_Req* req = nullptr, BrokerQueue_Ret* ret = nullptr);

    bool ParseRetBody(const Json::Value& root, BrokerQueue_Ret& ret) override;
};
