/*
 * Binds the US account records to the same kAccInfoLayout as the HK query.
 */
#include "selvane/codecs/trade/ProtoQueryUSAccInfo.h"

#include "selvane/codecs/trade/TradeQueryTables.h"

CProtoQueryUSAccInfo::CProtoQueryUSAccInfo(QueryUSAccInfo_Req* req, QueryUSAccInfo_Ret* ret)
    : CProtoFlatCodec(kAccInfoLayout, req, ret) {}
