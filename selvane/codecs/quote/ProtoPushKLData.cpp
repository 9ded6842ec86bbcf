#include "selvane/codecs/quote/ProtoPushKLData.h"

#include "selvane/codecs/quote/ProtoKLData.h"
#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Ret = PushKLData_Ret;
using Item = PushKLData_KLDataArrItem;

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

// The request table lives with the K-line message, so the layout is made on first use.
const ProtoFlatLayout<PushKLData_Req, Ret>& Layout() {
    static const ProtoFlatLayout<PushKLData_Req, Ret> layout{CProtoKLData::RequestTable(), kRetBody,
                                                             ProtoRetBody::OnSuccess};
    return layout;
}

}  // namespace

CProtoPushKLData::CProtoPushKLData(PushKLData_Req* req, PushKLData_Ret* ret)
    : CProtoFlatCodec(Layout(), req, ret) {}
