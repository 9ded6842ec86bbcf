/*
 * Supplies kSubOrderDealLayout and the caller's records; the base holds the conversion logic.
 */
#include "selvane/codecs/ProtoSubUSOrderDeal.h"

#include "selvane/codecs/OrderDealSubTables.h"

CProtoSubUSOrderDeal::CProtoSubUSOrderDeal(SubUSOrderDeal_Req* req, SubUSOrderDeal_Ret* ret)
    : CProtoFlatCodec(kSubOrderDealLayout, req, ret) {}
