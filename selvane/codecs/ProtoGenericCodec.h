#pragma once
// Base of the generic codecs: the four message operations run the descriptor engine, and the providers
// answer from two constant tables whose array rows name the arrays of the message. Every reply carries its
// body, whatever ErrCode says. Replies are written straight as text, byte for byte as the descriptor engine's
// value tree would be, when every table has a writing order.
#include <json/value.h>

#include <cstring>
#include <exception>
#include <string>

#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFlatTable.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTextOrder.h"

template <class Req, class Ret>
struct ProtoGenericLayout {
    ProtoTable<Req> request;
    ProtoTable<Ret> reply;
    ProtoTextOrder<Ret> replyOrder{reply};
};

template <class Req, class Ret>
class CProtoGenericCodec : public CProtoParseBase {
public:
    // The records the codec reads and writes (the service protocol tables name them through the codec).
    using ReqRecord = Req;
    using RetRecord = Ret;

    bool ParseReqJson(const Json::Value& root) override {
        return m_pReq != nullptr && ParseJsonTree(root, true, "", &Request(), 0);
    }

    bool ParseRetJson(const Json::Value& root) override {
        return m_pRet != nullptr && ParseJsonTree(root, false, "", &Reply(), 0);
    }

    bool MakeReqJson(Json::Value& root) override {
        return m_pReq != nullptr && MakeJsonTree(root, true, "", &Request(), 0, true);
    }

    bool MakeRetJson(Json::Value& root) override {
        return m_pRet != nullptr && MakeJsonTree(root, false, "", &Reply(), 0, true);
    }

    // The text is appended to the caller's emptied string, so that its capacity is reused.
    bool MakeRetText(std::string& text) override {
        text.clear();
        if (m_pRet == nullptr) return false;
        if (m_layout->replyOrder.Known()) {
            try {
                const Ret& ret = Reply();
                const bool written = MakeRetTextAround(text, ret, kRetBodyKey, [&](std::string& out) {
                    return WriteTreeBodyText(out, ret, m_layout->reply, m_layout->replyOrder,
                                             FieldSelection());
                });
                if (written) {
                    text += kTerminator;
                    return true;
                }
            } catch (const std::exception&) {
            }
            text.clear();
        }
        return CProtoParseBase::MakeRetText(text);
    }

    // The codec's tables described (for the protocol reference).
    ProtoMessageInfo Describe() const {
        return {.engine = ProtoEngine::Generic,
                .errorsCarryBody = true,
                .request = DescribeProtoTable(m_layout->request),
                .reply = DescribeProtoTable(m_layout->reply)};
    }

    void GetParseObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields,
                           void* data) override {
        ObjectFields(bReq, depth, key, fields, data);
    }

    void GetMakeObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields,
                          void* data) override {
        ObjectFields(bReq, depth, key, fields, data);
    }

    void GetParseArrFields(bool bReq, int depth, const char* key, int count, ProtoFieldList& fields,
                           void* data) override {
        if (depth != 2) return;
        if (bReq) {
            if (const ProtoField<Req>* row = FindArray(m_layout->request, key))
                row->Array().ResizeElementFields(data, count, row->Key(), fields);
        } else if (const ProtoField<Ret>* row = FindArray(m_layout->reply, key)) {
            row->Array().ResizeElementFields(data, count, row->Key(), fields);
        }
    }

    void GetMakeArrFields(bool bReq, int depth, const char* key, ProtoFieldList& fields,
                          void* data) override {
        if (depth != 2) return;
        if (bReq) {
            if (const ProtoField<Req>* row = FindArray(m_layout->request, key))
                row->Array().ElementFields(data, row->Key(), fields);
        } else if (const ProtoField<Ret>* row = FindArray(m_layout->reply, key)) {
            row->Array().ElementFields(data, row->Key(), fields);
        }
    }

protected:
    CProtoGenericCodec(const ProtoGenericLayout<Req, Ret>& layout, Req* req, Ret* ret) : m_layout(&layout) {
        m_pReq = req;
        m_pRet = ret;
    }

    virtual ProtoFieldSet FieldSelection() const { return nullptr; }

    Req& Request() const { return static_cast<Req&>(*m_pReq); }
    Ret& Reply() const { return static_cast<Ret&>(*m_pRet); }

private:
    static constexpr char kRetBodyKey[] = "RetData";
    static constexpr char kTerminator[] = "\r\n\r\n";

    template <class Rec>
    static const ProtoField<Rec>* FindArray(ProtoTable<Rec> table, const char* key) {
        if (key == nullptr) return nullptr;
        for (const ProtoField<Rec>& row : table)
            if (row.IsArray() && std::strcmp(row.Key(), key) == 0) return &row;
        return nullptr;
    }

    // Depth 0: header and body object; 1: the body table; 3: the item table of an array.
    template <class Rec>
    void SideFields(ProtoTable<Rec> table, bool bReq, int depth, const char* key, ProtoFieldList& fields,
                    void* data) const {
        const char* bodyKey = bReq ? "ReqParam" : "RetData";
        if (depth == 0) {
            Rec& rec = *static_cast<Rec*>(data);
            if (bReq)
                GetReqHeadFields(fields, &rec);
            else
                GetRetHeadFields(fields, &rec);
            AddFieldDesc(fields, kProtoRequired, FLD_OBJECT, &rec, bodyKey);
        } else if (depth == 1 && key != nullptr && std::strcmp(key, bodyKey) == 0) {
            BindProtoFields(table, *static_cast<Rec*>(data), fields, FieldSelection(), true);
        } else if (depth == 3) {
            if (const ProtoField<Rec>* row = FindArray(table, key))
                row->Array().ItemFields(data, fields, FieldSelection());
        }
    }

    void ObjectFields(bool bReq, int depth, const char* key, ProtoFieldList& fields, void* data) const {
        if (!fields.empty() || data == nullptr || depth < 0) return;
        if (bReq)
            SideFields(m_layout->request, true, depth, key, fields, data);
        else
            SideFields(m_layout->reply, false, depth, key, fields, data);
    }

    const ProtoGenericLayout<Req, Ret>* m_layout;
};
