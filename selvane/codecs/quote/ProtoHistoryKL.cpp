/*
 * Describes the history K-line message as constant tables for CProtoFlatCodec, with a number on
 * each item row. The set stored by SetNeedKLData reaches the codec through FieldSelection and
 * picks rows by that number. It applies to reading as well, so it has to be set before either
 * direction is used.
 */
#include "selvane/codecs/quote/ProtoHistoryKL.h"

#include <utility>

#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = HistoryKL_Req;
using Ret = HistoryKL_Ret;
using Item = HistoryKL_HistoryKLArrItem;

// The dates are required; a request may omit only the line limit and the field choice.
constexpr ProtoField<Req> kReqBody[] = {
    {"RehabType", &Req::RehabType},
    {"KLType", &Req::KLType},
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
    {"start_date", &Req::start_date},
    {"end_date", &Req::end_date},
    {"MaxKLNum", &Req::MaxKLNum, kProtoOptional},
    {"NeedKLData", &Req::NeedKLData, kProtoOptional},
};

// The last column is the wanted-field number of the row.
constexpr ProtoField<Item> kKLineItem[] = {
    {"Time", &Item::Time, kProtoRequired, 1},
    {"Open", &Item::Open, kProtoRequired, 2},
    {"Close", &Item::Close, kProtoRequired, 3},
    {"High", &Item::High, kProtoRequired, 4},
    {"Low", &Item::Low, kProtoRequired, 5},
    {"PERatio", &Item::PERatio, kProtoRequired, 6},
    {"TurnoverRate", &Item::TurnoverRate, kProtoRequired, 7},
    {"Volume", &Item::Volume, kProtoRequired, 8},
    {"Turnover", &Item::Turnover, kProtoRequired, 9},
    {"ChangeRate", &Item::ChangeRate, kProtoRequired, 10},
};

// Every row of the item is numbered, so even Time can be dropped: the set {3} leaves Close alone,
// and lines are then known only by their position.
constexpr ProtoObjectArray<Ret, Item> kHistoryKLArr{&Ret::HistoryKLArr, kKLineItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"RehabType", &Ret::RehabType},   {"KLType", &Ret::KLType},         {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},   {"start_date", &Ret::start_date}, {"end_date", &Ret::end_date},
    {"HasNext", &Ret::HasNext},       {"NextKLTime", &Ret::NextKLTime}, {"MaxKLNum", &Ret::MaxKLNum},
    {"NeedKLData", &Ret::NeedKLData}, {"HistoryKLArr", kHistoryKLArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoHistoryKL::CProtoHistoryKL(HistoryKL_Req* req, HistoryKL_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}

CProtoHistoryKL::~CProtoHistoryKL() = default;

// Replaces the whole set and does not parse the NeedKLData text. To read a reply, give the set it
// was written with; an empty one would expect all ten keys.
void CProtoHistoryKL::SetNeedKLData(std::set<int> fields) {
    m_setNeedKLData = std::move(fields);
}

ProtoFieldSet CProtoHistoryKL::FieldSelection() const {
    // Never null, so "all fields" is expressed by the set being empty.
    return &m_setNeedKLData;
}
