#pragma once
// Codec of the order-book push (1031): the records and tables of the order-book message.
#include "selvane/codecs/quote/ProtoGearPrice.h"

using PushGearPrice_Req = GearPrice_Req;
using PushGearPrice_GearArrItem = GearPrice_GearArrItem;
using PushGearPrice_Ret = GearPrice_Ret;

class CProtoPushGearPrice : public CProtoGearPrice {
public:
    explicit CProtoPushGearPrice(PushGearPrice_Req* req = nullptr, PushGearPrice_Ret* ret = nullptr);
};
