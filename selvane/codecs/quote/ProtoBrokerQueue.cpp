#include "selvane/codecs/quote/ProtoBrokerQueue.h"

#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/ProtoObjectArray.h"

namespace {

using Req = BrokerQueue_Req;
using Ret = BrokerQueue_Ret;
using Item = BrokerQueue_BrokerArrItem;

constexpr char kBody[] = "RetData";
constexpr char kAsks[] = "BrokerAskArr";
constexpr char kBids[] = "BrokerBidArr";

constexpr ProtoField<Req> kReqBody[] = {
    {"Market", &Req::Market},
    {"StockCode", &Req::StockCode},
};

constexpr ProtoField<Item> kBrokerItem[] = {
    {"BrokerID", &Item::BrokerID},
    {"BrokerName", &Item::BrokerName},
    {"BrokerPos", &Item::BrokerPos},
};

constexpr ProtoObjectArray<Ret, Item> kAskArr{&Ret::BrokerAskArr, kBrokerItem};
constexpr ProtoObjectArray<Ret, Item> kBidArr{&Ret::BrokerBidArr, kBrokerItem};

constexpr ProtoField<Ret> kRetBody[] = {
    {"Market", &Ret::Market},
    {"StockCode", &Ret::StockCode},
    {kAsks, kAskArr},
    {kBids, kBidArr},
};

constexpr ProtoFlatLayout<Req, Ret> kLayout{kReqBody, kRetBody, ProtoRetBody::OnSuccess};

}  // namespace

CProtoBrokerQueue::CProtoBrokerQueue(BrokerQueue_Req* req, BrokerQueue_Ret* ret)
    : CProtoFlatCodec(kLayout, req, ret) {}

// With one side missing (or null) the plain members are still read, neither side is, and the read fails.
// With both present the engine reads both sides and fails when either fails.
bool CProtoBrokerQueue::ParseRetBody(const Json::Value& root, BrokerQueue_Ret& ret) {
    if (!CppJsonConv::HasMember(root, kBody)) return false;
    const Json::Value& body = root[kBody];
    if (CppJsonConv::HasMember(body, kAsks) && CppJsonConv::HasMember(body, kBids))
        return CProtoFlatCodec::ParseRetBody(root, ret);
    ProtoFieldList fields;
    GetRetBodyFields(fields, ret);
    ParseJsonFields(body, fields);
    return false;
}
