/*
 * Runs the flat codec over the caller's records with kSubOrderDealLayout.
 */
#include "selvane/codecs/ProtoSubHKOrderDeal.h"

#include "selvane/codecs/OrderDealSubTables.h"

CProtoSubHKOrderDeal::CProtoSubHKOrderDeal(SubHKOrderDeal_Req* req, SubHKOrderDeal_Ret* ret)
    : CProtoFlatCodec(kSubOrderDealLayout, req, ret) {}
