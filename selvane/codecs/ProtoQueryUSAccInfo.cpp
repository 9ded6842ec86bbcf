/*
 * Joins kAccInfoLayout to the caller's two records, which must outlive the codec.
 */
#include "selvane/codecs/ProtoQueryUSAccInfo.h"

#include "selvane/codecs/TradeQueryTables.h"

CProtoQueryUSAccInfo::CProtoQueryUSAccInfo(QueryUSAccInfo_Req* req, QueryUSAccInfo_Ret* ret)
    : CProtoFlatCodec(kAccInfoLayout, req, ret) {}
