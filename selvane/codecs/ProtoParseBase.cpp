/*
 * Moves values between JSON and record members through descriptors whose type number picks the
 * cast for the void* member. Headers take one flat pass over a small table. Whole messages of the
 * descriptor engine take a recursive walk: a virtual provider fills the descriptor list of a node,
 * then scalars are handled in place and objects and arrays one level further down. A required
 * field that fails ends the pass and leaves in place what was done before it; an optional scalar
 * that fails is passed over. The text helpers append the same scalar values straight to a string.
 */
#include "selvane/codecs/ProtoParseBase.h"

#include <json/writer.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>

#include "common/Utf8.h"
#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/JsonReader.h"
#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoField.h"

namespace {

// Two rows fewer than the reply header: a request carries no error members, and both of these are
// required.
constexpr ProtoField<ProtoHead> kReqHead[] = {
    {"Version", &ProtoHead::Version},
    {"Protocol", &ProtoHead::Protocol},
};

constexpr ProtoField<ProtoHead> kRetHead[] = {
    {"Version", &ProtoHead::Version},
    {"Protocol", &ProtoHead::Protocol},
    {"ErrCode", &ProtoHead::ErrCode},
    {"ErrDesc", &ProtoHead::ErrDesc, kProtoOptional},
};

// The order refers to rows by index, so it has to be built from the very table that RetHeadRows
// hands out. The JSON library sorts members by key, which puts ErrCode and ErrDesc before Protocol
// and Version.
constexpr ProtoTextOrder<ProtoHead> kRetHeadOrder{kRetHead};

constexpr char kTerminator[] = "\r\n\r\n";

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The type number is the sole guide to what pMember points to, so a wrong number would read or
// write through the wrong type. ProtoField keeps the two in step by taking the number from the
// member's type. Objects and arrays give false here, which is why array rows are kept out of flat
// passes.
bool ParseScalar(const CppJsonConv& object, const ProtoFieldDesc& field) {
    switch (field.nType) {
        case FLD_INT32:
            return object.GetInt(field.strKey, *static_cast<std::int32_t*>(field.pMember));
        case FLD_INT64:
            return object.GetInt64(field.strKey, *static_cast<std::int64_t*>(field.pMember));
        case FLD_STRING:
            return object.GetString(field.strKey, *static_cast<std::string*>(field.pMember));
        case FLD_WSTRING:
            return object.GetWString(field.strKey, *static_cast<std::wstring*>(field.pMember));
        default:
            return false;
    }
}

bool MakeScalar(CppJsonConv& object, const ProtoFieldDesc& field) {
    switch (field.nType) {
        case FLD_INT32:
            return object.SetInt(field.strKey, *static_cast<const std::int32_t*>(field.pMember));
        case FLD_INT64:
            return object.SetInt64(field.strKey, *static_cast<const std::int64_t*>(field.pMember));
        case FLD_STRING:
            return object.SetString(field.strKey, *static_cast<const std::string*>(field.pMember));
        case FLD_WSTRING:
            return object.SetWString(field.strKey, *static_cast<const std::wstring*>(field.pMember));
        default:
            return false;
    }
}

// An integer as CppJsonConv sets it: its decimal text in quotes.
void AppendQuotedDecimal(std::string& out, std::int64_t value) {
    // The longest value, -9223372036854775808, has 20 characters, so 22 with the quotes, and fits.
    char text[24];
    text[0] = '"';
    // Conversion starts after the opening quote and its limit leaves the last byte free for the
    // closing one. The value 15 gives four characters.
    char* end = std::to_chars(text + 1, text + sizeof text - 1, value).ptr;
    *end++ = '"';
    out.append(text, static_cast<std::size_t>(end - text));  // the (pointer, length) form copies at once
}

bool IsScalar(std::int32_t type) {
    // Relies on the four scalar types having consecutive numbers; a scalar type numbered outside
    // that run would not be recognised.
    return type >= FLD_INT32 && type <= FLD_WSTRING;
}

// A member of the node, or JSON null when it is missing.
const Json::Value& MemberOrNull(const Json::Value& node, const char* key) {
    // Static, so the returned reference stays valid after the call.
    static const Json::Value kNull;
    // The object test comes first because the library's find accepts only an object or null.
    // Unlike operator[] on a non-const value, find does not insert the missing key.
    const Json::Value* member = node.isObject() ? node.find(key, key + std::strlen(key)) : nullptr;
    return member != nullptr ? *member : kNull;
}

bool KindFits(std::int32_t type, const Json::Value& value) {
    // Null fits both kinds, so a missing member goes on to ParseTreeNode and is read there as an
    // array of no elements. A request without "ReqParam" therefore passes in the descriptor engine
    // and its body members keep their values.
    if (value.isNull()) return true;
    return type == FLD_OBJECT ? value.isObject() : value.isArray();
}

bool ValidTreeLevel(const char* key, int depth) {
    if (depth < 0) return false;
    // The upper bound also keeps the index into TreeScratch::levels in range. Only the root may
    // have an empty key; below it the key is needed to tell the providers which node is meant.
    return depth == 0 || (key != nullptr && key[0] != '\0' && depth <= CProtoParseBase::kMaxTreeDepth);
}

}  // namespace

// One descriptor list per level, reused for every node of that level within one call.
struct CProtoParseBase::TreeScratch {
    // A parent is still looping over its own list while a child fills the next level's. With one
    // shared list the child's clear() would pull the descriptors from under that loop.
    std::array<ProtoFieldList, kMaxTreeDepth + 1> levels;
};

CProtoParseBase::~CProtoParseBase() = default;

// The four default providers add nothing. An object then reads as having no known members, a JSON
// array with elements fails the count check in ParseTreeArray, and an array being written stays
// null.
void CProtoParseBase::GetParseObjFields(bool, int, const char*, ProtoFieldList&, void*) {}

void CProtoParseBase::GetMakeObjFields(bool, int, const char*, ProtoFieldList&, void*) {}

void CProtoParseBase::GetParseArrFields(bool, int, const char*, int, ProtoFieldList&, void*) {}

void CProtoParseBase::GetMakeArrFields(bool, int, const char*, ProtoFieldList&, void*) {}

bool CProtoParseBase::ParseJsonText(const char* text, int len, Json::Value& root) {
    JsonReader reader;
    return reader.Read(text, len, root);
}

// The library's own writer: the plug-in writes its replies with MakeRetText, so only tests and tools write a
// value tree as text.
bool CProtoParseBase::SerializeJson(const Json::Value& root, std::string& text) {
    text.clear();
    try {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        builder["commentStyle"] = "None";
        text = Json::writeString(builder, root);
    } catch (const std::exception&) {
        // Drops any partial text, so that an exception ends in the same empty-text failure below.
        text.clear();
    }
    while (!text.empty() && IsLineEnd(text.back())) text.pop_back();
    if (text.empty()) return false;
    // Line ends were stripped before this, so the text ends in exactly one terminator.
    text.append(kTerminator);
    return true;
}

int CProtoParseBase::GetProtocolID(const Json::Value& root) {
    // The result of GetInt is not looked at, so the caller gets a number and no separate sign that
    // the reading failed.
    std::int32_t protocol = 0;
    CppJsonConv(root).GetInt("Protocol", protocol);
    return protocol;
}

bool CProtoParseBase::ParseReqHead(const Json::Value& root, ProtoHead& head) {
    // The request table has no rows for these two, so without the reset a reused record would keep
    // the error of an earlier message.
    head.ErrCode = 0;
    head.ErrDesc.clear();
    return ParseJsonFields(root, BindProtoFields(kReqHead, head));
}

bool CProtoParseBase::ParseRetHead(const Json::Value& root, ProtoHead& head) {
    return ParseJsonFields(root, BindProtoFields(kRetHead, head));
}

bool CProtoParseBase::MakeReqHead(Json::Value& root, const ProtoHead& head) {
    // The cast is needed because descriptors hold a plain void*. The record is not changed:
    // MakeScalar reads through pointers to const. The array of descriptors is a temporary that
    // lives until the call returns, long enough for the span over it.
    return MakeJsonFields(root, BindProtoFields(kReqHead, const_cast<ProtoHead&>(head)));
}

bool CProtoParseBase::MakeRetHead(Json::Value& root, const ProtoHead& head) {
    return MakeJsonFields(root, BindProtoFields(kRetHead, const_cast<ProtoHead&>(head)));
}

void CProtoParseBase::GetReqHeadFields(ProtoFieldList& fields, ProtoHead* head) {
    // Naming the template argument lets the header table convert to a ProtoTable and appends to
    // the caller's list, where the calls above get an array by value.
    if (head != nullptr) BindProtoFields<ProtoHead>(kReqHead, *head, fields);
}

void CProtoParseBase::GetRetHeadFields(ProtoFieldList& fields, ProtoHead* head) {
    if (head != nullptr) BindProtoFields<ProtoHead>(kRetHead, *head, fields);
}

// With a reply header whose Protocol cannot be read, Version is already stored, ErrCode and
// ErrDesc are not tried, and the result is false. Callers must not take the record as unchanged
// after a failure.
bool CProtoParseBase::ParseJsonFields(const Json::Value& object, std::span<const ProtoFieldDesc> fields) {
    const CppJsonConv conv(object);
    for (const ProtoFieldDesc& field : fields)
        if (!ParseScalar(conv, field) && field.nOptional == kProtoRequired) return false;
    return true;
}

// Members set before a failing one stay in the object, so a false result leaves it partly filled.
bool CProtoParseBase::MakeJsonFields(Json::Value& object, std::span<const ProtoFieldDesc> fields) {
    CppJsonConv conv(object);
    for (const ProtoFieldDesc& field : fields)
        if (!MakeScalar(conv, field) && field.nOptional == kProtoRequired) return false;
    return true;
}

// Integers as decimal strings, wide text as UTF-8 up to its first zero.
void CProtoParseBase::MakeScalarValueText(std::string& out, const ProtoFieldDesc& field) {
    switch (field.nType) {
        case FLD_INT32:
            AppendQuotedDecimal(out, *static_cast<const std::int32_t*>(field.pMember));
            break;
        case FLD_INT64:
            AppendQuotedDecimal(out, *static_cast<const std::int64_t*>(field.pMember));
            break;
        case FLD_STRING:
            AppendJsonString(out, *static_cast<const std::string*>(field.pMember));
            break;
        case FLD_WSTRING:
            AppendJsonString(out, WideToUtf8(static_cast<const std::wstring*>(field.pMember)->c_str()));
            break;
        default:
            // Nothing is appended and nothing reported here, although WriteObjectText has already
            // written the key. Callers may pass only the four scalar types, which are what the
            // non-array rows of a table have.
            break;
    }
}

ProtoFieldInfoList CProtoParseBase::DescribeReqHead() {
    return DescribeProtoTable<ProtoHead>(kReqHead);
}

ProtoFieldInfoList CProtoParseBase::DescribeRetHead() {
    return DescribeProtoTable<ProtoHead>(kRetHead);
}

// Goes together with RetHeadOrder, whose indexes point into these rows.
ProtoTable<ProtoHead> CProtoParseBase::RetHeadRows() {
    return kRetHead;
}

const ProtoTextOrder<ProtoHead>& CProtoParseBase::RetHeadOrder() {
    return kRetHeadOrder;
}

// Integers stand bare in an array but quoted as object members: 7 is written as 7 here and as "7"
// by MakeScalarValueText. Other types give false with nothing appended.
bool CProtoParseBase::MakeArrElementText(std::string& out, const ProtoFieldDesc& field) {
    switch (field.nType) {
        case FLD_INT32:
            AppendDecimal(out, std::int64_t{*static_cast<const std::int32_t*>(field.pMember)});
            return true;
        case FLD_INT64:
            AppendDecimal(out, std::int64_t{*static_cast<const std::int64_t*>(field.pMember)});
            return true;
        case FLD_STRING:
            AppendJsonString(out, *static_cast<const std::string*>(field.pMember));
            return true;
        case FLD_WSTRING:
            AppendJsonString(out, WideToUtf8(static_cast<const std::wstring*>(field.pMember)->c_str()));
            return true;
        default:
            return false;
    }
}

void CProtoParseBase::AddFieldDesc(ProtoFieldList& fields, std::int32_t optional, std::int32_t type,
                                   void* member, const char* key) {
    // An unusable entry is dropped without notice. For the elements of an array that makes the
    // list shorter than the count, which ParseTreeArray then refuses. The key is kept as a
    // pointer, so its text must outlive the list.
    if (member != nullptr && type >= FLD_INT32 && type <= FLD_ARRAY)
        fields.push_back(ProtoFieldDesc{optional, type, member, key});
}

bool CProtoParseBase::ParseArrElement(const Json::Value& array, int index, const ProtoFieldDesc& field) {
    const CppJsonConv conv(array);
    switch (field.nType) {
        case FLD_INT32: {
            // Read at 64 bits and then clamped, so that a large number ends at the limit instead
            // of wrapping: 3000000000 is stored as 2147483647. The member is assigned even when
            // the reading failed.
            std::int64_t value = 0;
            const bool read = conv.GetArrInt64(index, value);
            value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max());
            *static_cast<std::int32_t*>(field.pMember) = static_cast<std::int32_t>(value);
            return read;
        }
        case FLD_INT64:
            return conv.GetArrInt64(index, *static_cast<std::int64_t*>(field.pMember));
        case FLD_STRING:
            return conv.GetArrString(index, *static_cast<std::string*>(field.pMember));
        case FLD_WSTRING:
            return conv.GetArrWString(index, *static_cast<std::wstring*>(field.pMember));
        default:
            return false;
    }
}

bool CProtoParseBase::MakeArrElement(Json::Value& array, int index, const ProtoFieldDesc& field) {
    CppJsonConv conv(array);
    switch (field.nType) {
        case FLD_INT32:
            return conv.SetArrInt(index, *static_cast<const std::int32_t*>(field.pMember));
        case FLD_INT64:
            return conv.SetArrInt64(index, *static_cast<const std::int64_t*>(field.pMember));
        case FLD_STRING:
            return conv.SetArrString(index, *static_cast<const std::string*>(field.pMember));
        case FLD_WSTRING:
            return conv.SetArrWString(index, *static_cast<const std::wstring*>(field.pMember));
        default:
            return false;
    }
}

bool CProtoParseBase::ParseJsonTree(const Json::Value& node, bool bReq, const char* key, void* data,
                                    int depth) {
    // The lists belong to this one call, so nested or parallel calls do not disturb each other's
    // descriptors.
    TreeScratch scratch;
    return ParseTreeNode(node, bReq, key, data, depth, scratch);
}

bool CProtoParseBase::ParseTreeNode(const Json::Value& node, bool bReq, const char* key, void* data,
                                    int depth, TreeScratch& scratch) {
    // Must come before the branches, as both of them index the scratch lists with depth.
    if (data == nullptr || !ValidTreeLevel(key, depth)) return false;
    if (node.isObject()) return ParseTreeObject(node, bReq, key, data, depth, scratch);
    // A null node reads as an empty array; the root itself must not be an array.
    if (node.isNull() || (node.isArray() && depth > 0))
        return ParseTreeArray(node, bReq, key, data, depth, scratch);
    // Reached by strings, numbers and booleans, and by an array at the root.
    return false;
}

bool CProtoParseBase::ParseTreeObject(const Json::Value& node, bool bReq, const char* key, void* data,
                                      int depth, TreeScratch& scratch) {
    ProtoFieldList& fields = scratch.levels[depth];
    fields.clear();
    // The provider adds to the list it is given, and the list may still hold the descriptors of a
    // sibling node, hence the clear() before it.
    GetParseObjFields(bReq, depth, key, fields, data);
    const CppJsonConv conv(node);
    for (const ProtoFieldDesc& field : fields) {
        bool read = false;
        if (IsScalar(field.nType)) {
            read = ParseScalar(conv, field);
        } else if (field.nType == FLD_OBJECT || field.nType == FLD_ARRAY) {
            const Json::Value& member = MemberOrNull(node, field.strKey);
            // A member of the wrong kind, such as a string where an array is due, fails the object
            // even when the field is optional, because this returns before the optional test
            // below.
            if (!KindFits(field.nType, member)) return false;
            read = ParseTreeNode(member, bReq, field.strKey, field.pMember, depth + 1, scratch);
        }
        if (!read && field.nOptional == kProtoRequired) return false;
    }
    return true;
}

bool CProtoParseBase::ParseTreeArray(const Json::Value& node, bool bReq, const char* key, void* data,
                                     int depth, TreeScratch& scratch) {
    const int count = node.isArray() ? static_cast<int>(node.size()) : 0;
    ProtoFieldList& fields = scratch.levels[depth];
    fields.clear();
    GetParseArrFields(bReq, depth, key, count, fields, data);
    // The list must match the JSON array one to one, since the loop pairs them by index. An array
    // that no provider knows passes when it is empty and fails with even one element.
    if (fields.size() != static_cast<std::size_t>(count)) return false;
    for (int i = 0; i < count; ++i) {
        const ProtoFieldDesc& field = fields[static_cast<std::size_t>(i)];
        bool read = false;
        if (IsScalar(field.nType)) {
            read = ParseArrElement(node, i, field);
        } else if (field.nType == FLD_OBJECT || field.nType == FLD_ARRAY) {
            const Json::Value& element = node[static_cast<Json::ArrayIndex>(i)];
            if (!KindFits(field.nType, element)) return false;
            // The element's descriptor carries the array's key, which the object provider needs
            // one level down to find the item table. A null element reads nothing and its item
            // keeps the values it has.
            read = ParseTreeNode(element, bReq, field.strKey, field.pMember, depth + 1, scratch);
        }
        if (!read && field.nOptional == kProtoRequired) return false;
    }
    return true;
}

bool CProtoParseBase::MakeJsonTree(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                                   bool isObject) {
    // A whole message is an object and starts from an untouched node, so no leftover members can
    // mix with the new ones.
    if (depth == 0 && (!node.isNull() || !isObject)) return false;
    TreeScratch scratch;
    return MakeTreeNode(node, bReq, key, data, depth, isObject, scratch);
}

bool CProtoParseBase::MakeTreeNode(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                                   bool isObject, TreeScratch& scratch) {
    if (data == nullptr || !ValidTreeLevel(key, depth)) return false;
    // Caught at each level, so an exception from the library below an optional field counts as
    // that field's failure and the rest of the object is still written.
    try {
        return isObject ? MakeTreeObject(node, bReq, key, data, depth, scratch)
                        : MakeTreeArray(node, bReq, key, data, depth, scratch);
    } catch (const std::exception&) {
        return false;
    }
}

bool CProtoParseBase::MakeTreeObject(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                                     TreeScratch& scratch) {
    if (!node.isNull() && !node.isObject()) return false;
    ProtoFieldList& fields = scratch.levels[depth];
    fields.clear();
    GetMakeObjFields(bReq, depth, key, fields, data);
    CppJsonConv conv(node);
    for (const ProtoFieldDesc& field : fields) {
        bool written = false;
        if (IsScalar(field.nType)) {
            written = MakeScalar(conv, field);
        } else if (field.nType == FLD_OBJECT || field.nType == FLD_ARRAY) {
            // The key is tested before node[...] uses it. That access creates the member as null,
            // so an array without elements still shows up in the object, as "List":null.
            written = field.strKey != nullptr && field.strKey[0] != '\0' &&
                      MakeTreeNode(node[field.strKey], bReq, field.strKey, field.pMember, depth + 1,
                                   field.nType == FLD_OBJECT, scratch);
        }
        if (!written && field.nOptional == kProtoRequired) return false;
    }
    return true;
}

bool CProtoParseBase::MakeTreeArray(Json::Value& node, bool bReq, const char* key, void* data, int depth,
                                    TreeScratch& scratch) {
    if (!node.isNull() && !node.isArray()) return false;
    ProtoFieldList& fields = scratch.levels[depth];
    fields.clear();
    GetMakeArrFields(bReq, depth, key, fields, data);
    // There is no count to compare with: the descriptors alone set the length. With none the loop
    // does not run and the node stays null, the same result WriteArrayText gives for an empty
    // vector.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ProtoFieldDesc& field = fields[i];
        const int index = static_cast<int>(i);
        bool written = false;
        if (IsScalar(field.nType)) {
            written = MakeArrElement(node, index, field);
        } else if (field.nType == FLD_OBJECT || field.nType == FLD_ARRAY) {
            // Indexing turns the null node into an array and adds the slot as null. An item for
            // which the provider gives no members stays null, where the field-table engine writes
            // {}.
            written = MakeTreeNode(node[static_cast<Json::ArrayIndex>(i)], bReq, field.strKey, field.pMember,
                                   depth + 1, field.nType == FLD_OBJECT, scratch);
        }
        if (!written && field.nOptional == kProtoRequired) return false;
    }
    return true;
}
