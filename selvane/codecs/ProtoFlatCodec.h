#pragma once
// Base of the flat codecs: the four message operations and the body operations over two constant tables
// (request body, reply body). A codec class gives its layout and adds only what is particular to it.
#include <json/value.h>

#include <exception>
#include <string>

#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFlatTable.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTextOrder.h"

// When a reply carries its body.
enum class ProtoRetBody {
    OnSuccess,  // only when ErrCode is 0: error replies are the header alone
    Always,
};

template <class Req, class Ret>
struct ProtoFlatLayout {
    ProtoTable<Req> request;
    ProtoTable<Ret> reply;
    ProtoRetBody replyBody = ProtoRetBody::OnSuccess;
    bool readsReplies = true;  // false: ParseRetJson refuses at once
    ProtoTextOrder<Ret> replyOrder{reply};
};

template <class Req, class Ret>
class CProtoFlatCodec : public CProtoParseBase {
public:
    // The records the codec reads and writes (the service protocol tables name them through the codec).
    using ReqRecord = Req;
    using RetRecord = Ret;

    bool ParseReqJson(const Json::Value& root) override {
        if (m_pReq == nullptr) return false;
        Req& req = Request();
        return ParseReqHead(root, req) && ParseReqBody(root, req);
    }

    bool ParseRetJson(const Json::Value& root) override {
        if (m_pRet == nullptr || !m_layout->readsReplies) return false;
        Ret& ret = Reply();
        if (!ParseRetHead(root, ret)) return false;
        return !CarriesRetBody(ret) || ParseRetBody(root, ret);
    }

    bool MakeReqJson(Json::Value& root) override {
        if (m_pReq == nullptr) return false;
        const Req& req = Request();
        return MakeReqHead(root, req) && MakeReqBody(root, req);
    }

    // Final, as MakeRetBody is not virtual: MakeRetText writes the same text without the value tree.
    bool MakeRetJson(Json::Value& root) final {
        if (m_pRet == nullptr) return false;
        const Ret& ret = Reply();
        if (!MakeRetHead(root, ret)) return false;
        return !CarriesRetBody(ret) || MakeRetBody(root, ret);
    }

    bool MakeRetText(std::string& text) override {
        text.clear();
        if (m_pRet == nullptr) return false;
        try {
            const JsonTextScratch::Lease lease;
            if (WriteRetText(text, *lease)) {
                text += "\r\n\r\n";
                return true;
            }
        } catch (const std::exception&) {
        }
        text.clear();
        return false;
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

    bool CarriesRetBody(const ProtoHead& head) const {
        return m_layout->replyBody == ProtoRetBody::Always || head.ErrCode == 0;
    }

    // The codec's tables described (for the protocol reference).
    ProtoMessageInfo Describe() const {
        return {.engine = ProtoEngine::Flat,
                .errorsCarryBody = m_layout->replyBody == ProtoRetBody::Always,
                .request = DescribeProtoTable(m_layout->request),
                .reply = DescribeProtoTable(m_layout->reply)};
    }

protected:
    CProtoFlatCodec(const ProtoFlatLayout<Req, Ret>& layout, Req* req, Ret* ret) : m_layout(&layout) {
        m_pReq = req;
        m_pRet = ret;
    }

    // Wanted-field numbers for tables whose rows carry selection numbers; null keeps every row.
    virtual ProtoFieldSet FieldSelection() const { return nullptr; }

    Req& Request() const { return static_cast<Req&>(*m_pReq); }
    Ret& Reply() const { return static_cast<Ret&>(*m_pRet); }

private:
    static constexpr char kRetBodyKey[] = "RetData";

    // The reply as MakeRetJson makes it, written straight when the body's order is known.
    bool WriteRetText(std::string& text, JsonTextScratch& scratch) const {
        const Ret& ret = Reply();
        if (m_layout->replyOrder.Known()) {
            return MakeRetTextAround(
                text, ret, CarriesRetBody(ret) ? kRetBodyKey : nullptr, [&](std::string& out) {
                    return WriteOrderedObjectText(out, scratch, 1, ret, m_layout->reply, m_layout->replyOrder,
                                                  FieldSelection(), true);
                });
        }
        JsonObjectText& root = scratch.Level(0);
        root.Clear();
        if (!MakeRetHeadText(root, ret)) return false;
        if (CarriesRetBody(ret) &&
            !WriteFlatBodyText(root, scratch, 1, kRetBodyKey, ret, m_layout->reply, FieldSelection()))
            return false;
        root.WriteTo(text, false);
        return true;
    }

    const ProtoFlatLayout<Req, Ret>* m_layout;
};
