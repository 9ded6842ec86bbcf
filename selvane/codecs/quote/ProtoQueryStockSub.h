#pragma once
// Codec of the subscription-list message (1007). Reading a request first sets QueryAllSocket to 0, so a
// request without a readable "QueryAllSocket" asks for the requesting connection only.
#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/quote/QueryStockSubRecords.h"

class CProtoQueryStockSub : public CProtoFlatCodec<QueryStockSub_Req, QueryStockSub_Ret> {
public:
    explicit CProtoQueryStockSub(QueryStockSub_Req* req = nullptr, QueryStockSub_Ret* ret = nullptr);

    bool ParseReqBody(const Json::Value& root, QueryStockSub_Req& req) override;
};
