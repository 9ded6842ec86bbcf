#pragma once
// The field-table engine over constant tables: objects, arrays and message bodies of the flat codecs.
// Scalar rows are read in table order (the first failing required row stops the object); array rows come
// after them and are read only when every required scalar was read.
#include <json/value.h>

#include "selvane/codecs/CppJsonConv.h"
#include "selvane/codecs/JsonText.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTextOrder.h"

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

// The text of WriteFlatObject: the object's members go into object, its array items into the scratch from
// level depth on.
template <class Rec>
bool WriteFlatObjectText(JsonObjectText& object, JsonTextScratch& scratch, std::size_t depth, const Rec& rec,
                         ProtoTable<Rec> table, ProtoFieldSet selection = nullptr) {
    for (const ProtoField<Rec>& row : table) {
        if (row.IsArray() || !row.Selected(selection)) continue;
        const ProtoFieldDesc field = row.Bind(const_cast<Rec&>(rec));
        if (!CProtoParseBase::MakeTextFields(object, {&field, 1})) return false;
    }
    for (const ProtoField<Rec>& row : table) {
        if (!row.IsArray()) continue;
        if (object.Holds(row.Key())) return false;
        std::string& out = object.BeginMember(row.Key());
        if (!row.Array().WriteText(out, scratch, depth, rec, selection)) return false;
        object.EndMember();
    }
    return true;
}

// The selected scalar rows and every array row of a table whose order is known, straight into out in the
// library's order; writeArray(out, row) appends an array row's value. An object without members is
// emptyText. False when an array fails (out then holds part of the object).
template <class Rec, class WriteArray>
bool WriteOrderedRowsText(std::string& out, const Rec& rec, ProtoTable<Rec> table,
                          const ProtoTextOrder<Rec>& order, ProtoFieldSet selection, const char* emptyText,
                          WriteArray&& writeArray) {
    const std::size_t start = out.size();
    out += '{';
    for (const std::uint8_t index : order.Rows()) {
        const ProtoField<Rec>& row = table[index];
        if (!row.IsArray() && !row.Selected(selection)) continue;
        AppendMemberStart(out, order.Key(table, index), out.size() == start + 1);
        if (row.IsArray()) {
            if (!writeArray(out, row)) return false;
        } else {
            CProtoParseBase::MakeScalarValueText(out, row.Bind(const_cast<Rec&>(rec)));
        }
    }
    if (out.size() == start + 1) {
        out.resize(start);
        out += emptyText;
        return true;
    }
    out += '}';
    return true;
}

// The text of WriteFlatObjectText followed by WriteTo, straight into out, for a table whose order is known.
// An object without members is "{}", or "null" when nullWhenEmpty.
template <class Rec>
bool WriteOrderedObjectText(std::string& out, JsonTextScratch& scratch, std::size_t depth, const Rec& rec,
                            ProtoTable<Rec> table, const ProtoTextOrder<Rec>& order, ProtoFieldSet selection,
                            bool nullWhenEmpty) {
    return WriteOrderedRowsText(out, rec, table, order, selection, nullWhenEmpty ? "null" : "{}",
                                [&](std::string& text, const ProtoField<Rec>& row) {
                                    return row.Array().WriteText(text, scratch, depth, rec, selection);
                                });
}

// The text the descriptor engine makes of a body (an object at depth 1) whose order is known: its arrays
// as WriteTreeText writes them, and "null" for a body without members. False when an array cannot be
// written straight.
template <class Rec>
bool WriteTreeBodyText(std::string& out, const Rec& rec, ProtoTable<Rec> table,
                       const ProtoTextOrder<Rec>& order, ProtoFieldSet selection) {
    return WriteOrderedRowsText(out, rec, table, order, selection, "null",
                                [&](std::string& text, const ProtoField<Rec>& row) {
                                    return row.Array().WriteTreeText(text, rec, selection);
                                });
}

// The text the descriptor engine makes of an array item (an object at depth 3): it asks for no elements
// deeper than that, so an array inside the item stays null, and an item without members is null.
template <class Rec>
void WriteTreeItemText(std::string& out, const Rec& rec, ProtoTable<Rec> table,
                       const ProtoTextOrder<Rec>& order, ProtoFieldSet selection) {
    WriteOrderedRowsText(out, rec, table, order, selection, "null",
                         [](std::string& text, const ProtoField<Rec>&) {
                             text += "null";
                             return true;
                         });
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

// The text of WriteFlatBody on the root's object, the body built at level depth of the scratch.
template <class Rec>
bool WriteFlatBodyText(JsonObjectText& root, JsonTextScratch& scratch, std::size_t depth, const char* bodyKey,
                       const Rec& rec, ProtoTable<Rec> table, ProtoFieldSet selection = nullptr) {
    if (root.Holds(bodyKey)) return false;
    JsonObjectText& body = scratch.Level(depth);
    body.Clear();
    if (!WriteFlatObjectText(body, scratch, depth + 1, rec, table, selection)) return false;
    body.WriteTo(root.BeginMember(bodyKey), true);
    root.EndMember();
    return true;
}
