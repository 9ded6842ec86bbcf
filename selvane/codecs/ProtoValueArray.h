/*
 * Binds one vector member of a record to a JSON array of plain values. Reading, writing and the
 * element lists all describe a single value through Element, whose type code follows from Value at
 * compile time. The object holds nothing but a member pointer, so one constant instance can serve
 * every record of its type. The untyped pointer from Vector is what ResizeElementFields and
 * ElementFields cast back, so it must come from an array with the same Value.
 */
#pragma once
// An array member whose elements are plain values (std::vector of int32, int64, UTF-8 or wide text):
// integers are JSON integers, texts JSON strings.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "selvane/codecs/ProtoArray.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoParseBase.h"

template <class Rec, class Value>
class ProtoValueArray final : public ProtoArray<Rec> {
public:
    constexpr explicit ProtoValueArray(std::vector<Value> Rec::*member) : m_member(member) {}

    void* Vector(Rec& rec) const override { return &(rec.*m_member); }

    bool ReadFlat(const Json::Value& array, Rec& rec, ProtoFieldSet) const override {
        // Values are appended to what the vector already holds. Null elements are skipped and
        // leave no gap: [5, null, 7] adds 5 and 7. A failing element ends the read, and the values
        // before it stay in the vector.
        std::vector<Value>& values = rec.*m_member;
        for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
            if (array[i].isNull()) continue;
            Value value{};
            if (!CProtoParseBase::ParseArrElement(array, static_cast<int>(i), Element(&value, "")))
                return false;
            values.push_back(std::move(value));
        }
        return true;
    }

    bool WriteFlat(Json::Value& array, const Rec& rec, ProtoFieldSet) const override {
        // Element takes a mutable pointer because reading fills the value through it; the
        // const_cast below only fits that signature.
        const std::vector<Value>& values = rec.*m_member;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!CProtoParseBase::MakeArrElement(array, static_cast<int>(i),
                                                 Element(const_cast<Value*>(&values[i]), "")))
                return false;
        return true;
    }

    // Plain elements are written alike by both engines.
    bool WriteText(std::string& out, const Rec& rec, ProtoFieldSet, ProtoEngine) const override {
        return WriteArrayText(out, rec.*m_member, [](std::string& text, const Value& value) {
            return CProtoParseBase::MakeArrElementText(text, Element(const_cast<Value*>(&value), ""));
        });
    }

    void ResizeElementFields(void* vector, int count, const char* key, ProtoFieldList& out) const override {
        // A negative count would turn into a huge size. The resize has to come before
        // ElementFields takes addresses, since growth can move the elements.
        if (vector == nullptr || count < 0) return;
        static_cast<std::vector<Value>*>(vector)->resize(static_cast<std::size_t>(count));
        ElementFields(vector, key, out);
    }

    void ElementFields(void* vector, const char* key, ProtoFieldList& out) const override {
        out.clear();
        if (vector == nullptr) return;
        // Each entry points into the vector, so the list is stale once the vector is resized.
        for (Value& value : *static_cast<std::vector<Value>*>(vector)) out.push_back(Element(&value, key));
    }

    void ItemFields(void*, ProtoFieldList&, ProtoFieldSet) const override {}

    void DescribeElements(ProtoFieldInfo& array) const override { array.elementType = ElementType(); }

private:
    static ProtoFieldDesc Element(Value* value, const char* key) {
        return ProtoFieldDesc{kProtoRequired, ElementType(), value, key};
    }

    static constexpr std::int32_t ElementType() {
        if constexpr (std::is_same_v<Value, std::int32_t>) {
            return FLD_INT32;
        } else if constexpr (std::is_same_v<Value, std::int64_t>) {
            return FLD_INT64;
        } else if constexpr (std::is_same_v<Value, std::string>) {
            return FLD_STRING;
        } else {
            static_assert(std::is_same_v<Value, std::wstring>, "array values are int32, int64 or texts");
            return FLD_WSTRING;
        }
    }

    std::vector<Value> Rec::*m_member;
};
