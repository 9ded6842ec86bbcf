#pragma once
// The field-table engine over constant tables: objects, arrays and message bodies of the flat codecs.
// Scalar rows are read in table order (the first failing required row stops the object); array rows come
// after them and are read only when every required scalar was read.
#include <json/value.h>

#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoParseBase.h"

enum class ProtoBodyRead {
    Absent,  // no body member, or JSON null: nothing was read
    Failed,  // a required field or an array failed
    Read,
};

// False when the member is missing, null or not an array, or when an element fails.
template <class Rec>
bool ReadFlatArray(const Json::Value& object, const char* key, const ProtoArray<Rec>& array, Rec& rec,
                   ProtoFieldSet selection = nullptr) {
    const Json::Value* member = CppJsonConv::FindMember(object, key);
    return member != nullptr && member->isArray() && array.ReadFlat(*member, rec, selection);
}

// False when the object already holds the key; an empty vector leaves the key as JSON null.
template <class Rec>
bool WriteFlatArray(Json::Value& object, const char* key, const ProtoArray<Rec>& array, const Rec& rec,
                    ProtoFieldSet selection = nullptr) {
    if (!(object.isNull() || object.isObject()) || (object.isObject() && object.isMember(key))) return false;
    return array.WriteFlat(object[key], rec, selection);
}

template <class Rec>
bool ReadFlatArray(const Json::Value& object, const ProtoField<Rec>& row, Rec& rec, ProtoFieldSet selection) {
    return ReadFlatArray(object, row.Key(), row.Array(), rec, selection);
}

template <class Rec>
bool WriteFlatArray(Json::Value& object, const ProtoField<Rec>& row, const Rec& rec,
                    ProtoFieldSet selection) {
    return WriteFlatArray(object, row.Key(), row.Array(), rec, selection);
}

// Scalar rows, then (only when they all read) every array row; true when the scalars and all arrays read.
template <class Rec>
bool ReadFlatObject(const Json::Value& object, Rec& rec, ProtoTable<Rec> table,
                    ProtoFieldSet selection = nullptr) {
    // Row by row, so that reading a request builds no descriptor list.
    for (const ProtoField<Rec>& row : table) {
        if (row.IsArray() || !row.Selected(selection)) continue;
        const ProtoFieldDesc field = row.Bind(rec);
        if (!CProtoParseBase::ParseJsonFields(object, {&field, 1})) return false;
    }
    bool read = true;
    for (const ProtoField<Rec>& row : table)
        if (row.IsArray()) read = ReadFlatArray(object, row, rec, selection) && read;
    return read;
}

// Scalar rows, then the array rows; the first failure stops the writing.
template <class Rec>
bool WriteFlatObject(Json::Value& object, const Rec& rec, ProtoTable<Rec> table,
                     ProtoFieldSet selection = nullptr) {
    ProtoFieldList fields;
    BindProtoFields(table, const_cast<Rec&>(rec), fields, selection);
    if (!CProtoParseBase::MakeJsonFields(object, fields)) return false;
    for (const ProtoField<Rec>& row : table)
        if (row.IsArray() && !WriteFlatArray(object, row, rec, selection)) return false;
    return true;
}

template <class Rec>
ProtoBodyRead ReadFlatBody(const Json::Value& root, const char* bodyKey, Rec& rec, ProtoTable<Rec> table,
                           ProtoFieldSet selection = nullptr) {
    const Json::Value* body = CppJsonConv::FindMember(root, bodyKey);
    if (body == nullptr) return ProtoBodyRead::Absent;
    return ReadFlatObject(*body, rec, table, selection) ? ProtoBodyRead::Read : ProtoBodyRead::Failed;
}

// False when the root already holds the body key (whatever its value); a body without rows stays null.
template <class Rec>
bool WriteFlatBody(Json::Value& root, const char* bodyKey, const Rec& rec, ProtoTable<Rec> table,
                   ProtoFieldSet selection = nullptr) {
    if (!(root.isNull() || root.isObject()) || (root.isObject() && root.isMember(bodyKey))) return false;
    return WriteFlatObject(root[bodyKey], rec, table, selection);
}
