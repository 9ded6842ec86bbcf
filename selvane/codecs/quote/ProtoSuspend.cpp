#include "selvane/codecs/quote/ProtoSuspend.h"

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = Suspend_Req;
using Ret = Suspend_Ret;
using Stock = Suspend_StockArrItem;
using StockDays = Suspend_StockSuspendArrItem;
using Day = Suspend_SuspendArrItem;

constexpr ProtoField<Stock> kStockItem[] = {
    {"Market", &Stock::Market},
    {"StockCode", &Stock::StockCode},
};

constexpr ProtoField<Day> kDayItem[] = {
    {"SuspendTime", &Day::SuspendTime},
};

constexpr ProtoObjectArray<StockDays, Day> kSuspendArr{&StockDays::SuspendArr, kDayItem};

constexpr ProtoField<StockDays> kStockDaysItem[] = {
    {"Market", &StockDays::Market},
    {"StockCode", &StockDays::StockCode},
    {"SuspendArr", kSuspendArr},
};

constexpr ProtoObjectArray<Req, Stock> kReqStockArr{&Req::StockArr, kStockItem};

constexpr ProtoField<Req> kReqBody[] = {
    {"Cookie", &Req::Cookie, kProtoOptional},
    {"start_date", &Req::start_date},
    {"end_date", &Req::end_date},
    {"StockArr", kReqStockArr},
};

constexpr ProtoObjectArray<Ret, Stock> kRetStockArr{&Ret::StockArr, kStockItem};
constexpr ProtoObjectArray<Ret, StockDays> kStockSuspendArr{&Ret::StockSuspendArr, kStockDaysItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Cookie", &Ret::Cookie},   {"start_date", &Ret::start_date},      {"end_date", &Ret::end_date},
    {"StockArr", kRetStockArr}, {"StockSuspendArr", kStockSuspendArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess, false};

}  // namespace

CProtoSuspend::CProtoSuspend(Suspend_Req* req, Suspend_Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}
