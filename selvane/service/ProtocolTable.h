#pragma once
// The one table form of the quote and trade services. Each handler names in its own header the rows it
// serves or writes (number, request or push, codec; its records come with the codec). A server holds its
// handlers in a HandlerSet and routes a request to the handler whose request row has its number; a
// service's ProtocolTable is made from the rows its handler sets (and any row a server writes itself)
// declare, in ascending order, for the tests, the fuzz targets and the protocol reference to walk.
// Everything is resolved at compile time; lookups touch no heap. The servers route on their window thread.
#include <json/value.h>

#include <algorithm>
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
using ProtocolRows = std::tuple<Rows...>;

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

// The run-time form of a row.
struct ProtocolRow {
    int protocol;
    ProtocolRole role;
};

namespace protocoltable {

template <class... Rows>
constexpr int ServedProtocol(ProtocolRows<Rows...>) {
    static_assert((0 + ... + (Rows::kRole == ProtocolRole::Request ? 1 : 0)) <= 1,
                  "a handler serves one request number at most");
    return (0 + ... + (Rows::kRole == ProtocolRole::Request ? Rows::kProtocol : 0));
}

// The position of the number's row; rows.size() when it has none.
template <std::size_t kCount>
constexpr std::size_t IndexOf(const std::array<ProtocolRow, kCount>& rows, int protocol) {
    for (std::size_t at = 0; at < kCount; ++at) {
        if (rows[at].protocol == protocol) return at;
    }
    return kCount;
}

template <class Handler>
struct Slot {
    Handler handler;
};

}  // namespace protocoltable

// The number of the request row a handler declares; 0 when it serves no request.
template <class Handler>
constexpr int kServedProtocol = protocoltable::ServedProtocol(typename Handler::Protocols{});

// The handlers of a server, held as one object in the order the list names them: constructed first to
// last, destroyed last to first, walked first to last. Its Protocols are all its handlers' rows.
template <class... Handlers>
class HandlerSet : private protocoltable::Slot<Handlers>... {
public:
    using Protocols = decltype(std::tuple_cat(std::declval<typename Handlers::Protocols>()...));

    template <class Handler>
    Handler& Get() {
        static_assert((std::is_same_v<Handler, Handlers> || ...), "the handler is not one of the set");
        return static_cast<protocoltable::Slot<Handler>&>(*this).handler;
    }

    // fn(handler) for every handler, in list order.
    template <class Fn>
    void ForEach(Fn&& fn) {
        (fn(Get<Handlers>()), ...);
    }

    // enter(handler) with the handler whose request row has this number; false when none has.
    template <class Enter>
    bool Route(int protocol, Enter&& enter) {
        return (RouteTo<Handlers>(protocol, enter) || ...);
    }

private:
    template <class Handler, class Enter>
    bool RouteTo(int protocol, Enter& enter) {
        if constexpr (kServedProtocol<Handler> != 0) {
            if (protocol == kServedProtocol<Handler>) {
                enter(Get<Handler>());
                return true;
            }
        }
        return false;
    }
};

// The rows that the declarers (handler sets, or rows a server writes itself) list in their Protocols, in
// ascending order; a number that two rows declare does not compile.
template <class... Declarers>
class ProtocolTable {
    using Rows = decltype(std::tuple_cat(std::declval<typename Declarers::Protocols>()...));
    static constexpr std::size_t kCount = std::tuple_size_v<Rows>;

    // The rows in the order they are declared.
    static constexpr std::array<ProtocolRow, kCount> kDeclared = std::apply(
        [](auto... row) {
            return std::array<ProtocolRow, kCount>{{{decltype(row)::kProtocol, decltype(row)::kRole}...}};
        },
        Rows{});

public:
    static constexpr std::array<ProtocolRow, kCount> kRows = [] {
        std::array<ProtocolRow, kCount> rows = kDeclared;
        std::sort(rows.begin(), rows.end(),
                  [](const ProtocolRow& a, const ProtocolRow& b) { return a.protocol < b.protocol; });
        return rows;
    }();
    static_assert(std::adjacent_find(kRows.begin(), kRows.end(),
                                     [](const ProtocolRow& a, const ProtocolRow& b) {
                                         return a.protocol == b.protocol;
                                     }) == kRows.end(),
                  "each number has one row");

    // The row of a number; null when the table has none.
    static constexpr const ProtocolRow* Find(int protocol) {
        for (const ProtocolRow& row : kRows) {
            if (row.protocol == protocol) return &row;
        }
        return nullptr;
    }

    // Whether a request with this number has a handler.
    static constexpr bool ServesRequest(int protocol) {
        const ProtocolRow* row = Find(protocol);
        return row != nullptr && row->role == ProtocolRole::Request;
    }

    // Whether every number lies in [first, last].
    static constexpr bool Within(int first, int last) {
        return std::all_of(kRows.begin(), kRows.end(), [=](const ProtocolRow& row) {
            return row.protocol >= first && row.protocol <= last;
        });
    }

    // The row type of a number known at compile time (a number without a row does not compile).
    template <int kProtocol>
    using Row = std::tuple_element_t<protocoltable::IndexOf(kDeclared, kProtocol), Rows>;

    // fn(std::type_identity<Row>{}) for every row, in ascending order.
    template <class Fn>
    static constexpr void ForEach(Fn&& fn) {
        WalkAscending(fn, std::make_index_sequence<kCount>{});
    }

private:
    // The row type at position kAt of kRows.
    template <std::size_t kAt>
    using RowAt = std::tuple_element_t<protocoltable::IndexOf(kDeclared, kRows[kAt].protocol), Rows>;

    template <class Fn, std::size_t... kAt>
    static constexpr void WalkAscending(Fn& fn, std::index_sequence<kAt...>) {
        (fn(std::type_identity<RowAt<kAt>>{}), ...);
    }
};
