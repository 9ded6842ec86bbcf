#pragma once
// Codec of HK history orders (6011): a filter request, a reply listing "HKOrderArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/HKQueryRecords.h"

class CProtoQueryHKHisOrder : public CProtoFlatCodec<QueryHKHisOrder_Req, QueryHKHisOrder_Ret> {
public:
    explicit CProtoQueryHKHisOrder(QueryHKHisOrder_Req* req = nullptr, QueryHKHisOrder_Ret* ret = nullptr);

    // The "HKOrderArr" array of a "RetData" value.
    static bool ParseHKOrderArr(const Json::Value& retData, QueryHKHisOrder_Ret& ret);
    static bool MakeHKOrderArr(Json::Value& retData, const QueryHKHisOrder_Ret& ret);
    static void GetHKOrderArrItemFields(ProtoFieldList& fields, QueryHKHisOrder_HKOrderArrItem& item);
};
