#pragma once
// Codec of US history orders (7011): a filter request, a reply listing "USOrderArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/USQueryRecords.h"

class CProtoQueryUSHisOrder : public CProtoFlatCodec<QueryUSHisOrder_Req, QueryUSHisOrder_Ret> {
public:
    explicit CProtoQueryUSHisOrder(QueryUSHisOrder_Req* req = nullptr, QueryUSHisOrder_Ret* ret = nullptr);

    // The "USOrderArr" array of a "RetData" value.
    static bool ParseUSOrderArr(const Json::Value& retData, QueryUSHisOrder_Ret& ret);
    static bool MakeUSOrderArr(Json::Value& retData, const QueryUSHisOrder_Ret& ret);
    static void GetUSOrderArrItemFields(ProtoFieldList& fields, QueryUSHisOrder_USOrderArrItem& item);
};
