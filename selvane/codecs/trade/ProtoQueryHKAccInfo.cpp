/*
 * Binds the HK account records to kAccInfoLayout, which the US query also uses.
 */
#include "selvane/codecs/trade/ProtoQueryHKAccInfo.h"

#include "selvane/codecs/trade/TradeQueryTables.h"

CProtoQueryHKAccInfo::CProtoQueryHKAccInfo(QueryHKAccInfo_Req* req, QueryHKAccInfo_Ret* ret)
    : CProtoFlatCodec(kAccInfoLayout, req, ret) {}
