#pragma once
// Codec of today's US orders (7008): a filter request, a reply listing "USOrderArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSOrder : public CProtoFlatCodec<QueryUSOrder_Req, QueryUSOrder_Ret> {
public:
    explicit CProtoQueryUSOrder(QueryUSOrder_Req* req = nullptr, QueryUSOrder_Ret* ret = nullptr);

    // The "USOrderArr" array of a "RetData" value.
    static bool ParseUSOrderArr(const Json::Value& retData, QueryUSOrder_Ret& ret);
    static bool MakeUSOrderArr(Json::Value& retData, const QueryUSOrder_Ret& ret);
    static void GetUSOrderArrItemFields(ProtoFieldList& fields, QueryUSOrder_USOrderArrItem& item);
};
