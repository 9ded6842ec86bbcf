#pragma once
// The order in which the JSON library writes the members of an object that one constant field table fills
// (keys sorted bytewise), worked out when the table object is built, so that the object's text can be
// written straight in that order. Only tables whose keys are all distinct, non-empty, no longer than
// kProtoMaxKeyLength and free of characters that need an escape get an order; the others are written through
// JsonObjectText.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "selvane/codecs/ProtoField.h"

inline constexpr std::size_t kProtoMaxKeyLength = 120;

template <class Rec>
class ProtoTextOrder {
public:
    static constexpr std::size_t kMaxRows = 128;

    constexpr explicit ProtoTextOrder(ProtoTable<Rec> table) {
        if (table.size() > kMaxRows) return;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const char* key = table[i].Key();
            if (!PlainKey(key)) return;
            const std::size_t length = std::string_view(key).size();
            if (length > kProtoMaxKeyLength) return;
            m_rows[i] = static_cast<std::uint8_t>(i);
            m_keyLengths[i] = static_cast<std::uint8_t>(length);
        }
        const auto keyOf = [table](std::uint8_t row) { return std::string_view(table[row].Key()); };
        std::sort(m_rows.begin(), m_rows.begin() + table.size(),
                  [keyOf](std::uint8_t a, std::uint8_t b) { return keyOf(a) < keyOf(b); });
        for (std::size_t i = 1; i < table.size(); ++i)
            if (keyOf(m_rows[i - 1]) == keyOf(m_rows[i])) return;
        m_count = table.size();
        m_known = true;
    }

    // False: the table's objects are written through JsonObjectText.
    constexpr bool Known() const { return m_known; }
    // The table's row numbers in writing order.
    constexpr std::span<const std::uint8_t> Rows() const { return {m_rows.data(), m_count}; }
    // The key of a row, its length known from the start.
    constexpr std::string_view Key(ProtoTable<Rec> table, std::uint8_t row) const {
        return {table[row].Key(), m_keyLengths[row]};
    }

private:
    static constexpr bool PlainKey(const char* key) {
        if (key == nullptr || key[0] == '\0') return false;
        for (const char* c = key; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte < 0x20 || byte == '"' || byte == '\\') return false;
        }
        return true;
    }

    std::array<std::uint8_t, kMaxRows> m_rows{};
    std::array<std::uint8_t, kMaxRows> m_keyLengths{};  // by row number
    std::size_t m_count = 0;
    bool m_known = false;
};

// Appends the start of an object member, a comma unless it is the first, then the quoted key and the colon,
// in one copy: a reply of twenty members otherwise spends more on these pieces than on its values. The key
// needs no escape; one longer than kProtoMaxKeyLength is appended piece by piece.
inline void AppendMemberStart(std::string& out, std::string_view key, bool first) {
    if (key.size() > kProtoMaxKeyLength) {
        if (!first) out += ',';
        out += '"';
        out += key;
        out += "\":";
        return;
    }
    char text[kProtoMaxKeyLength + 4];
    std::size_t length = 0;
    if (!first) text[length++] = ',';
    text[length++] = '"';
    std::memcpy(text + length, key.data(), key.size());
    length += key.size();
    text[length++] = '"';
    text[length++] = ':';
    out.append(text, length);
}
