#pragma once
// The form of a service's protocol table: for each protocol number, whether clients send it as a request or
// the plug-in only pushes it, and the codec class that reads and writes it (its records come with the
// codec). The servers route by the table, the handlers take their codec and records from their row, the
// tests and the fuzz targets walk it. A table is written out row by row, or made from the rows its handlers
// declare (ProtocolTableOf). Everything is resolved at compile time; lookups touch no heap.
#include <json/value.h>

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

enum class ProtocolRole {
    Request,  // a client request that a handler answers
    Push,     // written by the plug-in only; a request with this number is not served
};

// The rows a handler declares as its Protocols.
template <class... Rows>
struct ProtocolRows {};

template <int kNumber, ProtocolRole kRoleOfRow, class CodecClass>
struct ProtocolCodec {
    static constexpr int kProtocol = kNumber;
    static constexpr ProtocolRole kRole = kRoleOfRow;
    using Codec = CodecClass;
    using Row = ProtocolCodec;
    // A handler's traits that derive from the row declare it; traits of more rows replace this.
    using Protocols = ProtocolRows<ProtocolCodec>;
    using Req = typename CodecClass::ReqRecord;
    using Ret = typename CodecClass::RetRecord;

    // Reads a whole request (header, then body) into req; false when the header does not read.
    static bool ReadRequest(const Json::Value& root, Req& req) {
        Codec codec(&req, nullptr);
        return codec.ParseReqJson(root);
    }
};

template <int kNumber, class Codec>
using RequestRow = ProtocolCodec<kNumber, ProtocolRole::Request, Codec>;
template <int kNumber, class Codec>
using PushRow = ProtocolCodec<kNumber, ProtocolRole::Push, Codec>;

// A row of a table made from declarations, with the class that serves its requests or writes its pushes.
template <class RowOfSender, class SenderClass>
struct DeclaredRow : RowOfSender {
    using Sender = SenderClass;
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

// The positions of the numbers in ascending order of number (insertion sort: the tables are short).
template <std::size_t kCount>
constexpr std::array<std::size_t, kCount> AscendingOrder(const std::array<int, kCount>& numbers) {
    std::array<std::size_t, kCount> order{};
    for (std::size_t i = 0; i < kCount; ++i) {
        std::size_t at = i;
        for (; at > 0 && numbers[order[at - 1]] > numbers[i]; --at) order[at] = order[at - 1];
        order[at] = i;
    }
    return order;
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

    // Whether every number lies in [first, last].
    static constexpr bool Within(int first, int last) {
        return ((Rows::kProtocol >= first && Rows::kProtocol <= last) && ...);
    }

    // Calls fn(std::type_identity<Row>{}) for every row, in table order.
    template <class Fn>
    static constexpr void ForEach(Fn&& fn) {
        (fn(std::type_identity<Rows>{}), ...);
    }

    // Each<Form>: Form<Rows...>, for what is made of every row at once (a routing array).
    template <template <class...> class Form>
    using Each = Form<Rows...>;
};

// Rows that the server writes itself, in a table made from declarations.
template <class Server, class... Rows>
struct ServerRows {
    using Protocols = ProtocolRows<Rows...>;
};

namespace protocoltable {

// Every row that Declarer lists in its Protocols, as rows it declared.
template <class Declarer, class Rows = typename Declarer::Protocols>
struct RowsOf;
template <class Declarer, class... Rows>
struct RowsOf<Declarer, ProtocolRows<Rows...>> {
    using Tuple = std::tuple<DeclaredRow<Rows, Declarer>...>;
};
template <class Server, class... Rows>
struct RowsOf<ServerRows<Server, Rows...>, ProtocolRows<Rows...>> {
    using Tuple = std::tuple<DeclaredRow<Rows, Server>...>;
};

template <class Tuple>
struct SortedTable;
template <class... Rows>
struct SortedTable<std::tuple<Rows...>> {
    static constexpr std::array<int, sizeof...(Rows)> kNumbers{Rows::kProtocol...};
    static constexpr std::array<std::size_t, sizeof...(Rows)> kOrder = AscendingOrder(kNumbers);
    template <std::size_t... kAt>
    static ProtocolTable<std::tuple_element_t<kOrder[kAt], std::tuple<Rows...>>...> Make(
        std::index_sequence<kAt...>);
    using Type = decltype(Make(std::make_index_sequence<sizeof...(Rows)>{}));
};

}  // namespace protocoltable

// The table of every row that the declarers (handlers, and ServerRows) list in their Protocols, in ascending
// order; a number that two rows declare does not compile. Each row's Sender is the handler that listed it,
// or the server of ServerRows.
template <class... Declarers>
using ProtocolTableOf = typename protocoltable::SortedTable<decltype(std::tuple_cat(
    std::declval<typename protocoltable::RowsOf<Declarers>::Tuple>()...))>::Type;
