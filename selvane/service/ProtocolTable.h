#pragma once
// The form of a service's protocol table: for each protocol number, whether clients send it as a request or
// the plug-in only pushes it, and the codec class that reads and writes it (its records come with the
// codec). The servers route by the table, the handlers take their codec and records from their row, the
// tests and the fuzz targets walk it. Everything is resolved at compile time; lookups touch no heap.
#include <json/value.h>

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

enum class ProtocolRole {
    Request,  // a client request that a handler answers
    Push,     // written by the plug-in only; a request with this number is not served
};

template <int kNumber, ProtocolRole kRoleOfRow, class CodecClass>
struct ProtocolCodec {
    static constexpr int kProtocol = kNumber;
    static constexpr ProtocolRole kRole = kRoleOfRow;
    using Codec = CodecClass;
    using Req = typename CodecClass::ReqRecord;
    using Ret = typename CodecClass::RetRecord;

    // Reads a whole request (header, then body) into req; false when the header does not read.
    static bool ReadRequest(const Json::Value& root, Req& req) {
        Codec codec(&req, nullptr);
        return codec.ParseReqJson(root);
    }
};

// The run-time form of a row, for routing.
struct ProtocolRow {
    int protocol;
    ProtocolRole role;
};

namespace protocoltable {

template <std::size_t kCount>
constexpr std::size_t IndexOf(const std::array<ProtocolRow, kCount>& rows, int protocol) {
    for (std::size_t i = 0; i < kCount; ++i) {
        if (rows[i].protocol == protocol) return i;
    }
    return kCount;
}

template <std::size_t kCount>
constexpr bool Ascending(const std::array<ProtocolRow, kCount>& rows) {
    for (std::size_t i = 1; i < kCount; ++i) {
        if (rows[i - 1].protocol >= rows[i].protocol) return false;
    }
    return true;
}

}  // namespace protocoltable

// Rows in ascending protocol order, each number once.
template <class... Rows>
class ProtocolTable {
public:
    static constexpr std::array<ProtocolRow, sizeof...(Rows)> kRows{{{Rows::kProtocol, Rows::kRole}...}};
    static_assert(protocoltable::Ascending(kRows), "protocol rows go in ascending order, each number once");

    // The row of a number; null when the table has none.
    static constexpr const ProtocolRow* Find(int protocol) {
        const std::size_t index = protocoltable::IndexOf(kRows, protocol);
        return index < kRows.size() ? &kRows[index] : nullptr;
    }

    // Whether a request with this number has a handler.
    static constexpr bool ServesRequest(int protocol) {
        const ProtocolRow* row = Find(protocol);
        return row != nullptr && row->role == ProtocolRole::Request;
    }

    // The row type of a number known at compile time (a number without a row does not compile).
    template <int kProtocol>
    using Row = std::tuple_element_t<protocoltable::IndexOf(kRows, kProtocol), std::tuple<Rows...>>;

    // Calls fn(std::type_identity<Row>{}) for every row, in table order.
    template <class Fn>
    static constexpr void ForEach(Fn&& fn) {
        (fn(std::type_identity<Rows>{}), ...);
    }
};
