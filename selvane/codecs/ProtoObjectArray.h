/*
 * Serves one vector of item records to both engines in the form each needs. The field-table engine
 * passes a JSON array and the loop runs here, while the descriptor engine takes pointers to the
 * elements and does the walking itself. Both end in the same item table, and the text order is
 * derived from that table too, so the two must stay paired.
 */
#pragma once
// An array member whose elements are item records (std::vector<Item>), each read and written with the item's
// own table, which may hold nested arrays.
#include <utility>
#include <vector>

#include "selvane/codecs/ProtoArray.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFlatTable.h"
#include "selvane/codecs/ProtoObjectText.h"
#include "selvane/codecs/ProtoTextOrder.h"

template <class Rec, class Item>
class ProtoObjectArray final : public ProtoArray<Rec> {
public:
    consteval ProtoObjectArray(std::vector<Item> Rec::*member, ProtoTable<Item> items)
        : m_member(member), m_items(items), m_order(items) {}

    void* Vector(Rec& rec) const override { return &(rec.*m_member); }

    bool ReadFlat(const Json::Value& array, Rec& rec, ProtoFieldSet selection) const override {
        std::vector<Item>& items = rec.*m_member;
        // Items are appended to whatever the vector held. For [{..}, null, {..}] this adds two
        // items, while the descriptor engine, which sizes the vector by the element count, ends
        // with three.
        for (const Json::Value& element : array) {
            if (element.isNull()) continue;
            // Built aside and moved in after success, so a half-read item never enters the vector.
            Item item{};
            if (!ReadFlatObject(element, item, m_items, selection)) return false;
            items.push_back(std::move(item));
        }
        return true;
    }

    bool WriteFlat(Json::Value& array, const Rec& rec, ProtoFieldSet selection) const override {
        const std::vector<Item>& items = rec.*m_member;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Json::Value& element = array[static_cast<Json::ArrayIndex>(i)];
            // Set to {} before writing, so that an item without selected rows is written as {} and
            // not null, as WriteObjectText does for this engine.
            element = Json::Value(Json::objectValue);
            if (!WriteFlatObject(element, items[i], m_items, selection)) return false;
        }
        return true;
    }

    bool WriteText(std::string& out, const Rec& rec, ProtoFieldSet selection,
                   ProtoEngine engine) const override {
        return WriteArrayText(out, rec.*m_member, [&](std::string& text, const Item& item) {
            return WriteObjectText(text, item, m_items, m_order, selection, engine, ProtoObjectRole::Item);
        });
    }

    void ResizeElementFields(void* vector, int count, const char* key, ProtoFieldList& out) const override {
        if (vector == nullptr || count < 0) return;
        // Resizing must come before the addresses are taken, as it may move the elements. Existing
        // items up to count are kept and read over: from five items, a count of 2 keeps the first
        // two.
        static_cast<std::vector<Item>*>(vector)->resize(static_cast<std::size_t>(count));
        ElementFields(vector, key, out);
    }

    void ElementFields(void* vector, const char* key, ProtoFieldList& out) const override {
        out.clear();
        if (vector == nullptr) return;
        std::vector<Item>& items = *static_cast<std::vector<Item>*>(vector);
        out.reserve(items.size());
        // The descriptors point into the vector and hold good only until it is resized or
        // reallocated.
        for (Item& item : items) CProtoParseBase::AddFieldDesc(out, kProtoRequired, FLD_OBJECT, &item, key);
    }

    void ItemFields(void* item, ProtoFieldList& out, ProtoFieldSet selection) const override {
        if (item != nullptr) BindProtoFields(m_items, *static_cast<Item*>(item), out, selection, true);
    }

    void DescribeElements(ProtoFieldInfo& array) const override {
        array.elementType = FLD_OBJECT;
        // Nested arrays are covered as well, because describing a row calls this method again for
        // its own array.
        array.items = DescribeProtoTable(m_items);
    }

private:
    std::vector<Item> Rec::*m_member;
    ProtoTable<Item> m_items;
    ProtoTextOrder<Item> m_order;
};
