#pragma once
// Codec of today's HK orders (6008): a filter request, a reply listing "HKOrderArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/HKQueryRecords.h"

class CProtoQueryHKOrder : public CProtoFlatCodec<QueryHKOrder_Req, QueryHKOrder_Ret> {
public:
    explicit CProtoQueryHKOrder(QueryHKOrder_Req* req = nullptr, QueryHKOrder_Ret* ret = nullptr);

    // The "HKOrderArr" array of a "RetData" value.
    static bool ParseHKOrderArr(const Json::Value& retData, QueryHKOrder_Ret& ret);
    static bool MakeHKOrderArr(Json::Value& retData, const QueryHKOrder_Ret& ret);
    static void GetHKOrderArrItemFields(ProtoFieldList& fields, QueryHKOrder_HKOrderArrItem& item);
};
