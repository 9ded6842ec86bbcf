#pragma once
// Codec of US history deals (7012): a filter request, a reply listing "USDealArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSHisDeal : public CProtoFlatCodec<QueryUSHisDeal_Req, QueryUSHisDeal_Ret> {
public:
    explicit CProtoQueryUSHisDeal(QueryUSHisDeal_Req* req = nullptr, QueryUSHisDeal_Ret* ret = nullptr);

    // The "USDealArr" array of a "RetData" value.
    static bool ParseUSDealArr(const Json::Value& retData, QueryUSHisDeal_Ret& ret);
    static bool MakeUSDealArr(Json::Value& retData, const QueryUSHisDeal_Ret& ret);
    static void GetUSDealArrItemFields(ProtoFieldList& fields, QueryUSHisDeal_USDealArrItem& item);
};
