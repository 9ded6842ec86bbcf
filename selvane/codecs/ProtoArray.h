#pragma once
// An array member of a record, as seen by the two engines. Implementations are constant table objects
// (ProtoObjectArray, ProtoValueArray) that know the vector's element type.
#include <json/value.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "selvane/codecs/ProtoFieldDesc.h"
#include "selvane/codecs/ProtoFieldInfo.h"

// Wanted-field numbers of a codec that filters item rows; null or empty keeps every row.
using ProtoFieldSet = const std::set<int>*;

// An array's text as both engines write it: "null" without elements, else "[...]" with writeElement(out,
// element) appending each element; false at the first element that fails.
template <class Element, class WriteElement>
bool WriteArrayText(std::string& out, const std::vector<Element>& elements, WriteElement&& writeElement) {
    if (elements.empty()) {
        out += "null";
        return true;
    }
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        if (!writeElement(out, elements[i])) return false;
    }
    out += ']';
    return true;
}

template <class Rec>
class ProtoArray {
public:
    virtual void* Vector(Rec& rec) const = 0;
    // Appends the elements of a JSON array to the vector; null elements are skipped, the first element that
    // fails ends the reading with false (the items read before it stay).
    virtual bool ReadFlat(const Json::Value& array, Rec& rec, ProtoFieldSet selection) const = 0;
    // Writes item i as element i; an empty vector leaves the array value as it is (null).
    virtual bool WriteFlat(Json::Value& array, const Rec& rec, ProtoFieldSet selection) const = 0;
    // The text the engine's value tree of the array has ("null" for an empty vector): WriteFlat's for the
    // field-table engine, MakeJsonTree's in a body for the descriptor engine.
    virtual bool WriteText(std::string& out, const Rec& rec, ProtoFieldSet selection,
                           ProtoEngine engine) const = 0;
    // Resizes the vector to count and gives one descriptor per element, keyed with the array's key.
    virtual void ResizeElementFields(void* vector, int count, const char* key, ProtoFieldList& out) const = 0;
    // One descriptor per existing element.
    virtual void ElementFields(void* vector, const char* key, ProtoFieldList& out) const = 0;
    // The rows of one item (object elements only).
    virtual void ItemFields(void* item, ProtoFieldList& out, ProtoFieldSet selection) const = 0;
    // Sets the element type of the array's description and, for item records, its item rows.
    virtual void DescribeElements(ProtoFieldInfo& array) const = 0;

protected:
    constexpr ProtoArray() = default;
    ~ProtoArray() = default;  // constant tables are never deleted through this type
};
