/*
 * Describes the trading-days message for a generic codec: the request names a market and a date
 * range, and the reply repeats them beside the list of days.
 */
#include "selvane/codecs/quote/ProtoTradeDate.h"

#include "selvane/codecs/ProtoValueArray.h"

namespace {

using Req = TradeDate_Req;
using Ret = TradeDate_Ret;

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"start_date", &Req::start_date},
    {"end_date", &Req::end_date},
};

// Needs the member alone and no item table, as the elements have no named fields.
constexpr ProtoValueArray<Ret, std::string> kTradeDateArr{&Ret::TradeDateArr};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"TradeDateArr", kTradeDateArr},
    {"start_date", &Ret::start_date},
    {"end_date", &Ret::end_date},
};

constexpr ProtoGenericLayout<Req, Ret> kLayout{kReqBody, kRetBody};

}  // namespace

CProtoTradeDate::CProtoTradeDate(TradeDate_Req* req, TradeDate_Ret* ret)
    : CProtoGenericCodec(kLayout, req, ret) {}
