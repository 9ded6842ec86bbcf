/*
 * Describes the suspension-days message, whose reply nests two levels. Day rows feed kSuspendArr,
 * which is a row of the per-stock item, and kStockSuspendArr puts those items into the reply. The
 * tables stand innermost first, since each has to be declared before the next one names it.
 */
#include "selvane/codecs/quote/ProtoSuspend.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = Suspend_Req;
using Ret = Suspend_Ret;
using StockDays = Suspend_StockSuspendArrItem;
using Day = Suspend_SuspendArrItem;

constexpr ProtoField<Day> kDayItem[] = {
    {"SuspendTime", &Day::SuspendTime},
};

// The owner is StockDays, not Ret: the provider works on one stock's item, so each stock has its
// own list of days.
constexpr ProtoObjectArray<StockDays, Day> kSuspendArr{&StockDays::SuspendArr, kDayItem};

constexpr ProtoField<StockDays> kStockDaysItem[] = {
    {"Market", &StockDays::Market},
    {"StockCode", &StockDays::StockCode},
    {"SuspendArr", kSuspendArr},
};

constexpr ProtoObjectArray<Req, QuoteStockItem> kReqStockArr{&Req::StockArr, kQuoteStockItemFields};

constexpr ProtoField<Req> kReqBody[] = {
    {"Cookie", &Req::Cookie, kProtoOptional},
    {"start_date", &Req::start_date},
    {"end_date", &Req::end_date},
    {"StockArr", kReqStockArr},
};

// A second provider over the same item table, because the provider's type names the record that
// owns the array: Req above, Ret here.
constexpr ProtoObjectArray<Ret, QuoteStockItem> kRetStockArr{&Ret::StockArr, kQuoteStockItemFields};
constexpr ProtoObjectArray<Ret, StockDays> kStockSuspendArr{&Ret::StockSuspendArr, kStockDaysItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Cookie", &Ret::Cookie},   {"start_date", &Ret::start_date},      {"end_date", &Ret::end_date},
    {"StockArr", kRetStockArr}, {"StockSuspendArr", kStockSuspendArr},
};

// The closing false is what makes ParseRetJson refuse; the reply tables still serve for writing.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess, false};

}  // namespace

CProtoSuspend::CProtoSuspend(Suspend_Req* req, Suspend_Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}
