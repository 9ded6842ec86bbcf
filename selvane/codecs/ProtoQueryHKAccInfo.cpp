/*
 * Binds the caller's request and reply records to kAccInfoLayout, keeping no copies.
 */
#include "selvane/codecs/ProtoQueryHKAccInfo.h"

#include "selvane/codecs/TradeQueryTables.h"

CProtoQueryHKAccInfo::CProtoQueryHKAccInfo(QueryHKAccInfo_Req* req, QueryHKAccInfo_Ret* ret)
    : CProtoFlatCodec(kAccInfoLayout, req, ret) {}
