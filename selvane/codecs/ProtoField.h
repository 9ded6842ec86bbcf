#pragma once
// One row of a field table: a JSON key bound to a member of the record type Rec by pointer to member, so a
// table is a constant array and the kind of each row follows from the member's type.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "selvane/codecs/ProtoArray.h"
#include "selvane/codecs/ProtoFieldDesc.h"
#include "selvane/codecs/ProtoFieldInfo.h"

template <class Rec>
class ProtoField {
public:
    // select: number of the row for codecs that filter item rows (0: the row is always kept).
    constexpr ProtoField(const char* key, std::int32_t Rec::*member, std::int32_t optional = kProtoRequired,
                         int select = 0)
        : m_key(key), m_type(FLD_INT32), m_optional(optional), m_select(select), m_member(member) {}
    constexpr ProtoField(const char* key, std::int64_t Rec::*member, std::int32_t optional = kProtoRequired,
                         int select = 0)
        : m_key(key), m_type(FLD_INT64), m_optional(optional), m_select(select), m_member(member) {}
    constexpr ProtoField(const char* key, std::string Rec::*member, std::int32_t optional = kProtoRequired,
                         int select = 0)
        : m_key(key), m_type(FLD_STRING), m_optional(optional), m_select(select), m_member(member) {}
    constexpr ProtoField(const char* key, std::wstring Rec::*member, std::int32_t optional = kProtoRequired,
                         int select = 0)
        : m_key(key), m_type(FLD_WSTRING), m_optional(optional), m_select(select), m_member(member) {}
    constexpr ProtoField(const char* key, const ProtoArray<Rec>& array,
                         std::int32_t optional = kProtoRequired)
        : m_key(key), m_type(FLD_ARRAY), m_optional(optional), m_select(0), m_member(&array) {}

    constexpr const char* Key() const { return m_key; }
    constexpr bool IsArray() const { return m_type == FLD_ARRAY; }
    const ProtoArray<Rec>& Array() const { return *std::get<const ProtoArray<Rec>*>(m_member); }
    bool Selected(ProtoFieldSet selection) const {
        return m_select == 0 || selection == nullptr || selection->empty() || selection->count(m_select) != 0;
    }

    // The row described, its array's elements included.
    ProtoFieldInfo Describe() const {
        ProtoFieldInfo info;
        info.key = m_key;
        info.type = m_type;
        info.optional = m_optional != kProtoRequired;
        info.select = m_select;
        if (IsArray()) Array().DescribeElements(info);
        return info;
    }

    ProtoFieldDesc Bind(Rec& rec) const {
        void* member = std::visit(
            [&rec](auto pointer) -> void* {
                if constexpr (std::is_pointer_v<decltype(pointer)>)
                    return pointer->Vector(rec);
                else
                    return &(rec.*pointer);
            },
            m_member);
        return ProtoFieldDesc{m_optional, m_type, member, m_key};
    }

private:
    const char* m_key;
    ProtoFieldType m_type;
    std::int32_t m_optional;
    int m_select;
    std::variant<std::int32_t Rec::*, std::int64_t Rec::*, std::string Rec::*, std::wstring Rec::*,
                 const ProtoArray<Rec>*>
        m_member;
};

template <class Rec>
using ProtoTable = std::span<const ProtoField<Rec>>;

// The rows of several tables in one, in order: for messages whose tables share a run of rows.
template <class Rec, std::size_t... N>
constexpr std::array<ProtoField<Rec>, (N + ...)> JoinProtoTables(const ProtoField<Rec> (&... tables)[N]) {
    const ProtoTable<Rec> parts[] = {tables...};
    const auto row = [&parts](std::size_t i) {
        std::size_t part = 0;
        for (; i >= parts[part].size(); ++part) i -= parts[part].size();
        return parts[part][i];
    };
    const auto rows = [&row]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<ProtoField<Rec>, (N + ...)>{row(I)...};
    };
    return rows(std::make_index_sequence<(N + ...)>());
}

// Every row of a table described, in table order.
template <class Rec>
ProtoFieldInfoList DescribeProtoTable(ProtoTable<Rec> table) {
    ProtoFieldInfoList rows;
    rows.reserve(table.size());
    for (const ProtoField<Rec>& row : table) rows.push_back(row.Describe());
    return rows;
}

// Appends the descriptors of the selected rows; scalar rows only unless withArrays.
template <class Rec>
void BindProtoFields(ProtoTable<Rec> table, Rec& rec, ProtoFieldList& out, ProtoFieldSet selection = nullptr,
                     bool withArrays = false) {
    out.reserve(out.size() + table.size());
    for (const ProtoField<Rec>& row : table)
        if ((withArrays || !row.IsArray()) && row.Selected(selection)) out.push_back(row.Bind(rec));
}

template <class Rec, std::size_t N>
void BindProtoFields(const ProtoField<Rec> (&table)[N], Rec& rec, ProtoFieldList& out,
                     ProtoFieldSet selection = nullptr, bool withArrays = false) {
    BindProtoFields(ProtoTable<Rec>(table), rec, out, selection, withArrays);
}

// Descriptors of a small scalar table on the stack.
template <class Rec, std::size_t N>
std::array<ProtoFieldDesc, N> BindProtoFields(const ProtoField<Rec> (&table)[N], Rec& rec) {
    std::array<ProtoFieldDesc, N> fields;
    for (std::size_t i = 0; i < N; ++i) fields[i] = table[i].Bind(rec);
    return fields;
}
