/*
 * Runs a message through the descriptor engine by answering its questions from two constant
 * tables. An operation hands the root and the record to ParseJsonTree or MakeJsonTree, and the
 * walk calls back through the virtual Get...Fields methods to learn which members a node has.
 * Depth and key together pick the answer, and both sides of a message share the same private
 * lookup templates. The record and its vectors travel as void*, so a level must receive exactly
 * the type that the descriptor one level up was made from.
 */
#pragma once
// Base of the generic codecs: the four message operations run the descriptor engine, and the providers
// answer from two constant tables whose array rows name the arrays of the message. Every reply carries its
// body, whatever ErrCode says.
#include <json/value.h>

#include <cstring>

#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTableCodec.h"
#include "selvane/codecs/ProtoTextOrder.h"

template <class Req, class Ret>
struct ProtoGenericLayout {
    static constexpr ProtoEngine kEngine = ProtoEngine::Generic;

    // The layout keeps spans, not copies of the rows. Being consteval, the constructor takes
    // tables with static storage, so the spans cannot outlive them, and replyOrder is worked out
    // at compile time.
    consteval ProtoGenericLayout(ProtoTable<Req> requestRows, ProtoTable<Ret> replyRows)
        : request(requestRows), reply(replyRows), replyOrder(replyRows) {}

    constexpr bool ErrorsCarryBody() const { return true; }
    constexpr bool CarriesRetBody(const ProtoHead&) const { return true; }

    ProtoTable<Req> request;
    ProtoTable<Ret> reply;
    ProtoTextOrder<Ret> replyOrder;
};

template <class Req, class Ret>
class CProtoGenericCodec : public CProtoTableCodec<Req, Ret, ProtoGenericLayout<Req, Ret>> {
    using Base = CProtoTableCodec<Req, Ret, ProtoGenericLayout<Req, Ret>>;

public:
    using Base::m_pReq;
    using Base::m_pRet;

    // Header and body are read in one walk, so a required body field that fails makes the whole
    // request fail, whereas the flat base counts a request body as read. The null test must come
    // first, before Request() is used.
    bool ParseReqJson(const Json::Value& root) override {
        return m_pReq != nullptr && CProtoParseBase::ParseJsonTree(root, true, "", &Request(), 0);
    }

    bool ParseRetJson(const Json::Value& root) override {
        return m_pRet != nullptr && CProtoParseBase::ParseJsonTree(root, false, "", &Reply(), 0);
    }

    // The root must still be JSON null: MakeJsonTree refuses a root that already holds anything.
    bool MakeReqJson(Json::Value& root) override {
        return m_pReq != nullptr && CProtoParseBase::MakeJsonTree(root, true, "", &Request(), 0, true);
    }

    bool MakeRetJson(Json::Value& root) override {
        return m_pRet != nullptr && CProtoParseBase::MakeJsonTree(root, false, "", &Reply(), 0, true);
    }

    void GetParseObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields,
                           void* data) override {
        ObjectFields(bReq, depth, key, fields, data);
    }

    void GetMakeObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields,
                          void* data) override {
        ObjectFields(bReq, depth, key, fields, data);
    }

    // In {"RetData":{"List":[{},{}]}} the root is depth 0, RetData 1, List 2 and its items 3, so
    // an array of the message is met at depth 2 and data is its vector. Other depths and unknown
    // keys leave the list empty, which the parser accepts for zero elements and refuses for more.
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

    // No count comes in here: the vector's present size decides how many elements are written, and
    // an empty list leaves the array null.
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
    using Base::Base;
    using Base::FieldSelection;
    using Base::m_layout;
    using Base::Reply;
    using Base::Request;

private:
    // Compares the text of the keys, not the pointers. The row's own key is then passed on to the
    // element descriptors, which is how an item at depth 3 finds its array's table again.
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
                CProtoParseBase::GetReqHeadFields(fields, &rec);
            else
                CProtoParseBase::GetRetHeadFields(fields, &rec);
            // The body descriptor points at the same record as the header, since body members live
            // in the message record itself; depth 1 casts it back to Rec.
            CProtoParseBase::AddFieldDesc(fields, kProtoRequired, FLD_OBJECT, &rec, bodyKey);
        } else if (depth == 1 && key != nullptr && std::strcmp(key, bodyKey) == 0) {
            // The last argument adds the array rows, which BindProtoFields leaves out by default;
            // without it the walk would never reach depth 2.
            BindProtoFields(table, *static_cast<Rec*>(data), fields, FieldSelection(), true);
        } else if (depth == 3) {
            if (const ProtoField<Rec>* row = FindArray(table, key))
                row->Array().ItemFields(data, fields, FieldSelection());
        }
    }

    void ObjectFields(bool bReq, int depth, const char* key, ProtoFieldList& fields, void* data) const {
        // A list that already holds descriptors is left as it is, so table rows are not added
        // behind them.
        if (!fields.empty() || data == nullptr || depth < 0) return;
        if (bReq)
            SideFields(m_layout->request, true, depth, key, fields, data);
        else
            SideFields(m_layout->reply, false, depth, key, fields, data);
    }
};
