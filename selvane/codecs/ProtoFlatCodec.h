#pragma once
// Base of the flat codecs: the four message operations and the body operations over two constant tables
// (request body, reply body). A codec class gives its layout and adds only what is particular to it.
#include <json/value.h>

#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoFlatTable.h"
#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTableCodec.h"
#include "selvane/codecs/ProtoTextOrder.h"

// When a reply carries its body.
enum class ProtoRetBody {
    OnSuccess,  // only when ErrCode is 0: error replies are the header alone
    Always,
};

template <class Req, class Ret>
struct ProtoFlatLayout {
    static constexpr ProtoEngine kEngine = ProtoEngine::Flat;

    // readsReplies false: ParseRetJson refuses at once.
    consteval ProtoFlatLayout(ProtoTable<Req> requestRows, ProtoTable<Ret> replyRows,
                              ProtoRetBody bodyRule = ProtoRetBody::OnSuccess, bool readsRetJson = true)
        : request(requestRows),
          reply(replyRows),
          replyBody(bodyRule),
          readsReplies(readsRetJson),
          replyOrder(replyRows) {}

    constexpr bool ErrorsCarryBody() const { return replyBody == ProtoRetBody::Always; }
    constexpr bool CarriesRetBody(const ProtoHead& head) const {
        return ErrorsCarryBody() || head.ErrCode == 0;
    }

    ProtoTable<Req> request;
    ProtoTable<Ret> reply;
    ProtoRetBody replyBody;
    bool readsReplies;
    ProtoTextOrder<Ret> replyOrder;
};

template <class Req, class Ret>
class CProtoFlatCodec : public CProtoTableCodec<Req, Ret, ProtoFlatLayout<Req, Ret>> {
    using Base = CProtoTableCodec<Req, Ret, ProtoFlatLayout<Req, Ret>>;

public:
    using Base::m_pReq;
    using Base::m_pRet;

    bool ParseReqJson(const Json::Value& root) override {
        if (m_pReq == nullptr) return false;
        Req& req = Request();
        return CProtoParseBase::ParseReqHead(root, req) && ParseReqBody(root, req);
    }

    bool ParseRetJson(const Json::Value& root) override {
        if (m_pRet == nullptr || !m_layout->readsReplies) return false;
        Ret& ret = Reply();
        if (!CProtoParseBase::ParseRetHead(root, ret)) return false;
        return !m_layout->CarriesRetBody(ret) || ParseRetBody(root, ret);
    }

    bool MakeReqJson(Json::Value& root) override {
        if (m_pReq == nullptr) return false;
        const Req& req = Request();
        return CProtoParseBase::MakeReqHead(root, req) && MakeReqBody(root, req);
    }

    // Final, as MakeRetBody is not virtual: MakeRetText writes the same text without the value tree.
    bool MakeRetJson(Json::Value& root) final {
        if (m_pRet == nullptr) return false;
        const Ret& ret = Reply();
        if (!CProtoParseBase::MakeRetHead(root, ret)) return false;
        return !m_layout->CarriesRetBody(ret) || MakeRetBody(root, ret);
    }

    // A request body always counts as read: fields not reached keep their values and the handler checks them.
    virtual bool ParseReqBody(const Json::Value& root, Req& req) {
        ReadFlatBody(root, "ReqParam", req, m_layout->request, FieldSelection());
        return true;
    }

    virtual bool ParseRetBody(const Json::Value& root, Ret& ret) {
        return ReadFlatBody(root, "RetData", ret, m_layout->reply, FieldSelection()) == ProtoBodyRead::Read;
    }

    virtual bool MakeReqBody(Json::Value& root, const Req& req) {
        return WriteFlatBody(root, "ReqParam", req, m_layout->request, FieldSelection());
    }

    bool MakeRetBody(Json::Value& root, const Ret& ret) {
        return WriteFlatBody(root, "RetData", ret, m_layout->reply, FieldSelection());
    }

    // Scalar descriptors of a body, in table order.
    void GetReqBodyFields(ProtoFieldList& fields, Req& req) const {
        BindProtoFields(m_layout->request, req, fields, FieldSelection());
    }

    void GetRetBodyFields(ProtoFieldList& fields, Ret& ret) const {
        BindProtoFields(m_layout->reply, ret, fields, FieldSelection());
    }

protected:
    using Base::Base;
    using Base::FieldSelection;
    using Base::m_layout;
    using Base::Reply;
    using Base::Request;
};
