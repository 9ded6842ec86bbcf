#pragma once
// Codec of today's US deals (7010): a filter request, a reply listing "USDealArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSDeal : public CProtoFlatCodec<QueryUSDeal_Req, QueryUSDeal_Ret> {
public:
    explicit CProtoQueryUSDeal(QueryUSDeal_Req* req = nullptr, QueryUSDeal_Ret* ret = nullptr);

    // The "USDealArr" array of a "RetData" value.
    static bool ParseUSDealArr(const Json::Value& retData, QueryUSDeal_Ret& ret);
    static bool MakeUSDealArr(Json::Value& retData, const QueryUSDeal_Ret& ret);
    static void GetUSDealArrItemFields(ProtoFieldList& fields, QueryUSDeal_USDealArrItem& item);
};
