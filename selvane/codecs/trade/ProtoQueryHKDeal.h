#pragma once
// Codec of today's HK deals (6010): a filter request, a reply listing "HKDealArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/HKQueryRecords.h"

class CProtoQueryHKDeal : public CProtoFlatCodec<QueryHKDeal_Req, QueryHKDeal_Ret> {
public:
    explicit CProtoQueryHKDeal(QueryHKDeal_Req* req = nullptr, QueryHKDeal_Ret* ret = nullptr);

    // The "HKDealArr" array of a "RetData" value.
    static bool ParseHKDealArr(const Json::Value& retData, QueryHKDeal_Ret& ret);
    static bool MakeHKDealArr(Json::Value& retData, const QueryHKDeal_Ret& ret);
    static void GetHKDealArrItemFields(ProtoFieldList& fields, QueryHKDeal_HKDealArrItem& item);
};
