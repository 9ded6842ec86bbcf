/*
 * Gives the base codec the same layout as the US subscription uses.
 */
#include "selvane/codecs/trade/ProtoSubHKOrderDeal.h"

#include "selvane/codecs/trade/OrderDealSubTables.h"

CProtoSubHKOrderDeal::CProtoSubHKOrderDeal(SubHKOrderDeal_Req* req, SubHKOrderDeal_Ret* ret)
    : CProtoFlatCodec(kSubOrderDealLayout, req, ret) {}
