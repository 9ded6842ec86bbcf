/*
 * Describes the K-line push for a flat codec. The request rows come from the K-line message's own
 * table, while the items and the reply body are set out here; item rows feed kKLDataArr, which is
 * the last row of the reply.
 */
#include "selvane/codecs/quote/ProtoPushKLData.h"

#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/quote/KLDataTables.h"

namespace {

using Ret = PushKLData_Ret;
using Item = PushKLData_KLDataArrItem;

// No row is optional, so an item missing, say, PERatio is not kept at all.
constexpr ProtoField<Item> kKLineItem[] = {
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

// PushKLData_Req is an alias of KLData_Req, which is why kKLDataReqFields fits here.
constexpr ProtoFlatLayout<PushKLData_Req, Ret> kLayout{kKLDataReqFields, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoPushKLData::CProtoPushKLData(PushKLData_Req* req, PushKLData_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}
