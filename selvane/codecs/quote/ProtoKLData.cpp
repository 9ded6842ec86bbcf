/*
 * Describes the K-line message as constant tables for CProtoFlatCodec. Just the reply side is
 * defined here; the request rows come from a table shared with the K-line push.
 */
#include "selvane/codecs/quote/ProtoKLData.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/KLDataTables.h"

namespace {

using Ret = KLData_Ret;
using Item = KLData_KLDataArrItem;

// No row has a wanted-field number, so items are not filtered as history K-lines are.
constexpr ProtoField<Item> kKLineItem[] = {
    {"DataStatus", &Item::DataStatus},
    {"Time", &Item::Time},
    {"Open", &Item::Open},
    {"Close", &Item::Close},
    {"High", &Item::High},
    {"Low", &Item::Low},
    {"PERatio", &Item::PERatio},
    {"TurnoverRate", &Item::TurnoverRate},
    {"Volume", &Item::Volume},
    {"Turnover", &Item::Turnover},
};

constexpr ProtoObjectArray<Ret, Item> kKLDataArr{&Ret::KLDataArr, kKLineItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"RehabType", &Ret::RehabType}, {"KLType", &Ret::KLType},  {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode}, {"KLDataArr", kKLDataArr},
};

// A change to kKLDataReqFields also changes the request form of the push.
constexpr ProtoFlatLayout<KLData_Req, Ret> kLayout{kKLDataReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoKLData::CProtoKLData(KLData_Req* req, KLData_Ret* ret) : CProtoFlatCodec(kLayout, req, ret) {}
