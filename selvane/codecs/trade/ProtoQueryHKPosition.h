#pragma once
// Codec of HK positions (6009): a filter request, a reply listing "HKPositionArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/HKQueryRecords.h"

class CProtoQueryHKPosition : public CProtoFlatCodec<QueryHKPosition_Req, QueryHKPosition_Ret> {
public:
    explicit CProtoQueryHKPosition(QueryHKPosition_Req* req = nullptr, QueryHKPosition_Ret* ret = nullptr);

    // The "HKPositionArr" array of a "RetData" value.
    static bool ParseHKPositionArr(const Json::Value& retData, QueryHKPosition_Ret& ret);
    static bool MakeHKPositionArr(Json::Value& retData, const QueryHKPosition_Ret& ret);
    static void GetHKPositionArrItemFields(ProtoFieldList& fields, QueryHKPosition_HKPositionArrItem& item);
};
