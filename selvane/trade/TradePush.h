#pragma once
// What the order and deal push senders share: what was pushed last for each order to each connection, and
// the way a push leaves (header Version 1, the push's protocol, ErrCode 0, empty ErrDesc, the item as body).
// A connection keeps only a digest of the compared fields of its last item per order (CPushDigestTable);
// the text of each order's newest item is written once and kept while some connection holds the order,
// so that an event fanned out to many connections, or a first push of an unchanged order to one more
// connection, writes nothing again. The entries are held per connection, so a close costs only that
// connection's entries. Window thread.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/trade/PushDigestTable.h"
#include "selvane/trade/TradeServerBase.h"

// A 64-bit digest of a push item's compared fields, in a fixed order. Two items with the same fields have
// the same digest; two that differ share one with odds of 2^-63.
class PushDigest {
public:
    PushDigest& Add(std::int64_t value) {
        m_value = Mix(m_value + static_cast<std::uint64_t>(value) + kStep);
        return *this;
    }
    PushDigest& Add(std::wstring_view text) {
        Add(static_cast<std::int64_t>(text.size()));
        return Add(static_cast<std::int64_t>(std::hash<std::wstring_view>{}(text)));
    }
    std::uint64_t Value() const { return m_value | CPushDigestTable::kUsedBit; }

private:
    static constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
    // A bijection of 64-bit values that spreads every input bit over the output.
    static std::uint64_t Mix(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
    std::uint64_t m_value = 0;
};

// Row: the push's row of the protocol table.
template <class Row>
class CLastPushed {
public:
    using Item = typename Row::Ret;

    // The newest item of an order: its digest and its text, written at its first send.
    struct Newest {
        std::uint64_t digest = 0;
        std::string text;
        std::uint32_t holders = 0;  // connections that keep a digest for the order
    };

    // The order's newest item, with its text forgotten when the digest differs from the last one.
    // Valid until Forget of the order.
    Newest& Share(INT64 orderId, std::uint64_t digest) {
        Newest& newest = m_newest[orderId];
        if (newest.digest != digest) {
            newest.digest = digest;
            newest.text.clear();
        }
        return newest;
    }

    // The digest of what went last to the connection for the order, 0 when nothing did.
    std::uint64_t Last(SOCKET socket, INT64 orderId) const {
        const auto connection = m_bySocket.find(socket);
        return connection == m_bySocket.end() ? 0 : connection->second.Find(orderId);
    }

    // The connection's entry for the order becomes newest's digest.
    void Store(SOCKET socket, INT64 orderId, Newest& newest) {
        if (m_bySocket[socket].Store(orderId, newest.digest)) ++newest.holders;
    }

    // The order's newest item stays until ForgetUnheld, so that a Newest in hand stays valid.
    void Erase(SOCKET socket, INT64 orderId) {
        const auto connection = m_bySocket.find(socket);
        if (connection == m_bySocket.end() || !connection->second.Erase(orderId)) return;
        if (connection->second.Size() == 0) m_bySocket.erase(connection);
        const auto newest = m_newest.find(orderId);
        if (newest != m_newest.end() && newest->second.holders > 0) --newest->second.holders;
    }

    void EraseSocket(SOCKET socket) {
        const auto connection = m_bySocket.find(socket);
        if (connection == m_bySocket.end()) return;
        connection->second.ForEach([this](INT64 orderId) { Release(orderId); });
        m_bySocket.erase(connection);
    }

    // Erases every entry of the orders done(orderId) picks; done is asked once per order.
    template <class Done>
    void EraseOrdersIf(Done done) {
        std::unordered_map<INT64, bool> decided;
        std::vector<INT64> erased;
        for (auto connection = m_bySocket.begin(); connection != m_bySocket.end();) {
            erased.clear();
            connection->second.ForEach([&](INT64 orderId) {
                const auto [known, inserted] = decided.try_emplace(orderId, false);
                if (inserted) known->second = done(orderId);
                if (known->second) erased.push_back(orderId);
            });
            for (const INT64 orderId : erased) {
                connection->second.Erase(orderId);
                Release(orderId);
            }
            connection =
                connection->second.Size() == 0 ? m_bySocket.erase(connection) : std::next(connection);
        }
    }

    // The order's newest item goes when no connection holds the order.
    void ForgetUnheld(INT64 orderId) {
        const auto newest = m_newest.find(orderId);
        if (newest != m_newest.end() && newest->second.holders == 0) m_newest.erase(newest);
    }

    // item is the newest item of the order; its text is written once.
    template <class Market>
    static void Send(const CTradeServerBase<Market>& server, SOCKET socket, Newest& newest, Item& item) {
        if (socket == INVALID_SOCKET) return;
        if (newest.text.empty()) {
            ProtoHead& head = item;
            head = ProtoHead{};
            head.Protocol = Row::kProtocol;
            typename Row::Codec codec(nullptr, &item);
            if (!codec.MakeRetText(newest.text)) newest.text.clear();
        }
        if (!newest.text.empty()) server.SendData(socket, newest.text);
    }

private:
    // One connection less holds the order; its newest item goes with the last.
    void Release(INT64 orderId) {
        const auto newest = m_newest.find(orderId);
        if (newest == m_newest.end()) return;
        if (newest->second.holders > 0) --newest->second.holders;
        if (newest->second.holders == 0) m_newest.erase(newest);
    }

    std::unordered_map<SOCKET, CPushDigestTable> m_bySocket;
    std::unordered_map<INT64, Newest> m_newest;  // the item last pushed for each order held somewhere
};
