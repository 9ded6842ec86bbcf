#pragma once
// Codec of US positions (7009): a filter request, a reply listing "USPositionArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSPosition : public CProtoFlatCodec<QueryUSPosition_Req, QueryUSPosition_Ret> {
public:
    explicit CProtoQueryUSPosition(QueryUSPosition_Req* req = nullptr, QueryUSPosition_Ret* ret = nullptr);

    // The "USPositionArr" array of a "RetData" value.
    static bool ParseUSPositionArr(const Json::Value& retData, QueryUSPosition_Ret& ret);
    static bool MakeUSPositionArr(Json::Value& retData, const QueryUSPosition_Ret& ret);
    static void GetUSPositionArrItemFields(ProtoFieldList& fields, QueryUSPosition_USPositionArrItem& item);
};
