#pragma once
// Codec of HK history deals with their counterparties (6012): a filter request, a reply listing "HKDealArr".
// An error reply is the header alone.
#include <json/value.h>

#include "selvane/codecs/ProtoFlatCodec.h"
#include "selvane/codecs/trade/HKQueryRecords.h"

class CProtoQueryHKHisDeal : public CProtoFlatCodec<QueryHKHisDeal_Req, QueryHKHisDeal_Ret> {
public:
    explicit CProtoQueryHKHisDeal(QueryHKHisDeal_Req* req = nullptr, QueryHKHisDeal_Ret* ret = nullptr);

    // The "HKDealArr" array of a "RetData" value.
    static bool ParseHKDealArr(const Json::Value& retData, QueryHKHisDeal_Ret& ret);
    static bool MakeHKDealArr(Json::Value& retData, const QueryHKHisDeal_Ret& ret);
    static void GetHKDealArrItemFields(ProtoFieldList& fields, QueryHKHisDeal_HKDealArrItem& item);
};
