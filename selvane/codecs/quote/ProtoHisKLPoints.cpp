/*
 * Describes the time-points message as constant tables nested two deep: points within stocks
 * within the reply body. CProtoFlatCodec does the writing and asks FieldSelection which numbered
 * item rows are wanted. A caller that wants fewer keys therefore has to call SetNeedKLData before
 * the reply is written.
 */
#include "selvane/codecs/quote/ProtoHisKLPoints.h"

#include <utility>

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/QuoteItemTables.h"

namespace {

using Req = HisKLPoints_Req;
using Ret = HisKLPoints_Ret;
using StockKLines = HisKLPoints_StockHistoryKLArrItem;
using Point = HisKLPoints_HistoryKLArrItem;

// The last column is the wanted-field number of the row (0: always there).
constexpr ProtoField<Point> kPointItem[] = {
    {"TimePoint", &Point::TimePoint},
    {"Time", &Point::Time, kProtoRequired, 1},
    {"DataValid", &Point::DataValid},
    {"Open", &Point::Open, kProtoRequired, 2},
    {"Close", &Point::Close, kProtoRequired, 3},
    {"High", &Point::High, kProtoRequired, 4},
    {"Low", &Point::Low, kProtoRequired, 5},
    {"PERatio", &Point::PERatio, kProtoRequired, 6},
    {"TurnoverRate", &Point::TurnoverRate, kProtoRequired, 7},
    {"Volume", &Point::Volume, kProtoRequired, 8},
    {"Turnover", &Point::Turnover, kProtoRequired, 9},
    {"ChangeRate", &Point::ChangeRate, kProtoRequired, 10},
};

// Must precede the stock table, which names it as a row; that row is what makes the nesting.
constexpr ProtoObjectArray<StockKLines, Point> kPointArr{&StockKLines::HistoryKLArr, kPointItem};

constexpr ProtoField<StockKLines> kStockKLinesItem[] = {
    {"Market", &StockKLines::Market},
    {"StockCode", &StockKLines::StockCode},
    {"HistoryKLArr", kPointArr},
};

constexpr ProtoObjectArray<Req, QuoteStockItem> kReqStockArr{&Req::StockArr, kQuoteStockItemFields};

// Only Cookie may be missing. MaxKLNum and NeedKLData are required here, though optional in the
// history K-line request.
constexpr ProtoField<Req> kReqBody[] = {
    {"Cookie", &Req::Cookie, kProtoOptional},
    {"RehabType", &Req::RehabType},
    {"KLType", &Req::KLType},
    {"MaxKLNum", &Req::MaxKLNum},
    {"NoDataMode", &Req::NoDataMode},
    {"TimePoints", &Req::TimePoints},
    {"NeedKLData", &Req::NeedKLData},
    {"StockArr", kReqStockArr},
};

// The same item table as in the request, but a separate array object, since a member pointer
// belongs to one record type.
constexpr ProtoObjectArray<Ret, QuoteStockItem> kRetStockArr{&Ret::StockArr, kQuoteStockItemFields};
constexpr ProtoObjectArray<Ret, StockKLines> kStockKLinesArr{&Ret::StockHistoryKLArr, kStockKLinesItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Cookie", &Ret::Cookie},         {"HasNext", &Ret::HasNext},
    {"RehabType", &Ret::RehabType},   {"KLType", &Ret::KLType},
    {"MaxKLNum", &Ret::MaxKLNum},     {"NoDataMode", &Ret::NoDataMode},
    {"TimePoints", &Ret::TimePoints}, {"NeedKLData", &Ret::NeedKLData},
    {"StockArr", kRetStockArr},       {"StockHistoryKLArr", kStockKLinesArr},
};

// The final false goes with replies being written only.
constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess, false};

}  // namespace

CProtoHisKLPoints::CProtoHisKLPoints(HisKLPoints_Req* req, HisKLPoints_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}

CProtoHisKLPoints::~CProtoHisKLPoints() = default;

// Replaces the former set as a whole. The NeedKLData text of the records is not looked at here, so
// the caller has to keep the two in step.
void CProtoHisKLPoints::SetNeedKLData(std::set<int> fields) {
    m_setNeedKLData = std::move(fields);
}

ProtoFieldSet CProtoHisKLPoints::FieldSelection() const {
    // With {2, 3} a point carries Open and Close besides the unnumbered TimePoint and DataValid.
    // The address is of the codec's own member, so it must not be used after the codec is gone.
    return &m_setNeedKLData;
}
