#pragma once
// Base of every message codec: whole-text parsing and writing, the message headers, the field-table engine
// (flat codecs) and the descriptor engine (generic codecs). A codec lives on the caller's stack around
// records the caller owns and never throws.
#include <json/value.h>

#include <span>
#include <string>
#include <string_view>

#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFieldDesc.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoHead.h"
#include "selvane/codecs/ProtoTextOrder.h"

class CProtoParseBase {
public:
    // Deepest level the descriptor engine walks (root = 0).
    static constexpr int kMaxTreeDepth = 10;

    CProtoParseBase() = default;
    CProtoParseBase(const CProtoParseBase&) = default;
    CProtoParseBase& operator=(const CProtoParseBase&) = default;
    virtual ~CProtoParseBase();

    virtual bool ParseReqJson(const Json::Value& root) = 0;
    virtual bool ParseRetJson(const Json::Value& root) = 0;
    virtual bool MakeReqJson(Json::Value& root) = 0;
    virtual bool MakeRetJson(Json::Value& root) = 0;
    // The reply as SerializeJson writes what MakeRetJson makes of a fresh root, "\r\n\r\n" included, written
    // without the value tree; false (text empty) when MakeRetJson would fail.
    virtual bool MakeRetText(std::string& text) = 0;

    // Descriptor providers of the generic codecs; the base gives none.
    virtual void GetParseObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields, void* data);
    virtual void GetMakeObjFields(bool bReq, int depth, const char* key, ProtoFieldList& fields, void* data);
    virtual void GetParseArrFields(bool bReq, int depth, const char* key, int count, ProtoFieldList& fields,
                                   void* data);
    virtual void GetMakeArrFields(bool bReq, int depth, const char* key, ProtoFieldList& fields, void* data);

    // Trailing CR and LF are dropped; less than 2 bytes left, unparsable text or too deep nesting: false.
    // Text after the first complete value is ignored.
    static bool ParseJsonText(const char* text, int len, Json::Value& root);
    // Compact text with sorted keys and raw UTF-8, ended by "\r\n\r\n".
    static bool SerializeJson(const Json::Value& root, std::string& text);
    // "Protocol" of the root; 0 when missing or not a string.
    static int GetProtocolID(const Json::Value& root);

    static bool ParseReqHead(const Json::Value& root, ProtoHead& head);
    static bool ParseRetHead(const Json::Value& root, ProtoHead& head);
    static bool MakeReqHead(Json::Value& root, const ProtoHead& head);
    static bool MakeRetHead(Json::Value& root, const ProtoHead& head);
    static void GetReqHeadFields(ProtoFieldList& fields, ProtoHead* head);
    static void GetRetHeadFields(ProtoFieldList& fields, ProtoHead* head);
    // The header tables described (for the protocol reference).
    static ProtoFieldInfoList DescribeReqHead();
    static ProtoFieldInfoList DescribeRetHead();

    // Field-table engine: scalar fields in order; a failing required field stops the walk with false.
    static bool ParseJsonFields(const Json::Value& object, std::span<const ProtoFieldDesc> fields);
    static bool MakeJsonFields(Json::Value& object, std::span<const ProtoFieldDesc> fields);
    // The reply's text without its terminator: the header's members and, when bodyKey is not null, the member
    // bodyKey (a key that needs no escape and names no header member) whose value body(text) appends, in the
    // library's order. False when body fails; text then holds part of the reply.
    template <class WriteBody>
    static bool MakeRetTextAround(std::string& text, const ProtoHead& head, const char* bodyKey,
                                  WriteBody&& body) {
        const ProtoTable<ProtoHead> rows = RetHeadRows();
        const ProtoTextOrder<ProtoHead>& order = RetHeadOrder();
        bool bodyDue = bodyKey != nullptr;
        const std::string_view bodyName = bodyDue ? std::string_view(bodyKey) : std::string_view();
        const std::size_t start = text.size();
        text += '{';
        for (const std::uint8_t index : order.Rows()) {
            const std::string_view key = order.Key(rows, index);
            if (bodyDue && bodyName < key) {
                AppendMemberStart(text, bodyName, text.size() == start + 1);
                if (!body(text)) return false;
                bodyDue = false;
            }
            AppendMemberStart(text, key, text.size() == start + 1);
            MakeScalarValueText(text, rows[index].Bind(const_cast<ProtoHead&>(head)));
        }
        if (bodyDue) {
            AppendMemberStart(text, bodyName, text.size() == start + 1);
            if (!body(text)) return false;
        }
        text += '}';
        return true;
    }
    // The value text of a scalar field (types 1-4) as MakeJsonFields writes it; nothing for other types.
    static void MakeScalarValueText(std::string& out, const ProtoFieldDesc& field);
    // An array element of types 1-4 as MakeArrElement writes it.
    static bool MakeArrElementText(std::string& out, const ProtoFieldDesc& field);

    // Descriptor engine, driven by the four providers.
    bool ParseJsonTree(const Json::Value& node, bool bReq, const char* key, void* data, int depth);
    bool MakeJsonTree(Json::Value& node, bool bReq, const char* key, void* data, int depth, bool isObject);

    // Appends a descriptor when the member is set and the type is 1-6.
    static void AddFieldDesc(ProtoFieldList& fields, std::int32_t optional, std::int32_t type, void* member,
                             const char* key);
    // Array elements of types 1-4: integers as JSON integers, texts as JSON strings.
    static bool ParseArrElement(const Json::Value& array, int index, const ProtoFieldDesc& field);
    static bool MakeArrElement(Json::Value& array, int index, const ProtoFieldDesc& field);

    ProtoHead* m_pReq = nullptr;
    ProtoHead* m_pRet = nullptr;

private:
    static ProtoTable<ProtoHead> RetHeadRows();
    static const ProtoTextOrder<ProtoHead>& RetHeadOrder();
    struct TreeScratch;
    bool ParseTreeNode(const Json::Value& node, bool bReq, const char* key, void* data, int depth,
                       TreeScratch& scratch);
    bool ParseTreeObject(const Json::Value& node, bool bReq, const char* key, void* data, int depth,
                         TreeScratch& scratch);
    bool ParseTreeArray(const Json::Value& node, bool bReq, const char* key, void* data, int depth,
                        TreeScratch& scratch);
    bool MakeTreeNode(Json::Value& node, bool bReq, const char* key, void* data, int depth, bool isObject,
                      TreeScratch& scratch);
    bool MakeTreeObject(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                        TreeScratch& scratch);
    bool MakeTreeArray(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                       TreeScratch& scratch);
};
