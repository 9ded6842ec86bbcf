/*
 * Gives the base codec the same layout as the HK subscription uses.
 */
#include "selvane/codecs/trade/ProtoSubUSOrderDeal.h"

#include "selvane/codecs/trade/OrderDealSubTables.h"

CProtoSubUSOrderDeal::CProtoSubUSOrderDeal(SubUSOrderDeal_Req* req, SubUSOrderDeal_Ret* ret)
    : CProtoFlatCodec(kSubOrderDealLayout, req, ret) {}
