#pragma once
// The one writer of reply text: an object that a constant field table fills, written straight in the JSON
// library's order, byte for byte as the library writes the value tree the codec's engine makes of it. The
// table codecs' MakeRetText and the object arrays call it; any thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "selvane/codecs/ProtoArray.h"
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/ProtoTextOrder.h"

// Where the object stands in the message: its body, or an element of an object array.
enum class ProtoObjectRole {
    Body,
    Item,
};

// The selected scalar rows and every array row. An object without members is null, except an item of the
// field-table engine, which is {}; the descriptor engine walks no deeper than an item's own rows, so an
// array inside an item stays null there. False when an array fails (out then holds part of the object).
template <class Rec>
bool WriteObjectText(std::string& out, const Rec& rec, ProtoTable<Rec> table,
                     const ProtoTextOrder<Rec>& order, ProtoFieldSet selection, ProtoEngine engine,
                     ProtoObjectRole role) {
    const bool item = role == ProtoObjectRole::Item;
    const std::size_t start = out.size();
    out += '{';
    for (const std::uint8_t index : order.Rows()) {
        const ProtoField<Rec>& row = table[index];
        if (!row.IsArray() && !row.Selected(selection)) continue;
        AppendMemberStart(out, order.Key(table, index), out.size() == start + 1);
        if (!row.IsArray()) {
            CProtoParseBase::MakeScalarValueText(out, row.Bind(const_cast<Rec&>(rec)));
        } else if (item && engine == ProtoEngine::Generic) {
            out += "null";
        } else if (!row.Array().WriteText(out, rec, selection, engine)) {
            return false;
        }
    }
    if (out.size() == start + 1) {
        out.resize(start);
        out += item && engine == ProtoEngine::Flat ? "{}" : "null";
        return true;
    }
    out += '}';
    return true;
}
