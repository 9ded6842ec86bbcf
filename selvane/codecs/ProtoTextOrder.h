#pragma once
// The order in which the JSON library writes the members of an object that one constant field table fills
// (keys sorted bytewise), worked out at compile time, so that the object's text is written straight in that
// order. Every table has one: its keys are distinct, not empty, no longer than kProtoMaxKeyLength and free
// of characters that need an escape, or the table's layout or array does not compile (the constructor is
// consteval and calls TableKeysHaveNoWritingOrder, which is not constexpr).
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

// Named so that the compiler's message says what is wrong with the table.
inline void TableKeysHaveNoWritingOrder() {}

template <class Rec>
class ProtoTextOrder {
public:
    static constexpr std::size_t kMaxRows = 128;

    consteval explicit ProtoTextOrder(ProtoTable<Rec> table) : m_count(table.size()) {
        if (table.size() > kMaxRows) TableKeysHaveNoWritingOrder();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const char* key = table[i].Key();
            const std::size_t length = PlainKey(key) ? std::string_view(key).size() : 0;
            if (length == 0 || length > kProtoMaxKeyLength) TableKeysHaveNoWritingOrder();
            m_rows[i] = static_cast<std::uint8_t>(i);
            m_keyLengths[i] = static_cast<std::uint8_t>(length);
        }
        const auto keyOf = [table](std::uint8_t row) { return std::string_view(table[row].Key()); };
        std::sort(m_rows.begin(), m_rows.begin() + table.size(),
                  [keyOf](std::uint8_t a, std::uint8_t b) { return keyOf(a) < keyOf(b); });
        for (std::size_t i = 1; i < table.size(); ++i)
            if (keyOf(m_rows[i - 1]) == keyOf(m_rows[i])) TableKeysHaveNoWritingOrder();
    }

    // The table's row numbers in writing order.
    constexpr std::span<const std::uint8_t> Rows() const { return {m_rows.data(), m_count}; }
    // The key of a row, its length known from the start.
    constexpr std::string_view Key(ProtoTable<Rec> table, std::uint8_t row) const {
        return {table[row].Key(), m_keyLengths[row]};
    }

private:
    static constexpr bool PlainKey(const char* key) {
        if (key == nullptr) return false;
        for (const char* c = key; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte < 0x20 || byte == '"' || byte == '\\') return false;
        }
        return true;
    }

    std::array<std::uint8_t, kMaxRows> m_rows{};
    std::array<std::uint8_t, kMaxRows> m_keyLengths{};  // by row number
    std::size_t m_count;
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
