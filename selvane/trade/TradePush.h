#pragma once
// What the order and deal push senders share: the push item last sent for each order to each connection,
// and the way a push leaves (header Version 1, the push's protocol, ErrCode 0, empty ErrDesc, the item as
// body). One item is kept once and shared by every connection it went to, with its text written once, so
// that an event fanned out to many connections builds, writes and keeps one copy. The entries are held per
// connection, so a close costs only that connection's entries. Window thread.
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/trade/TradeServerBase.h"

// Row: the push's row of the protocol table; Same(a, b) tells two items equal.
template <class Row, bool (*Same)(const typename Row::Ret&, const typename Row::Ret&)>
class CLastPushed {
public:
    using Item = typename Row::Ret;
    struct Pushed {
        Item item;
        std::string text;  // the push as it leaves; written at its first send
    };
    using Shared = std::shared_ptr<Pushed>;

    // The order's newest item when it equals item, else a copy of item, which becomes the order's newest.
    // Pushing an unchanged order again (a first push to one more connection) copies nothing.
    Shared Share(INT64 orderId, const Item& item) {
        Shared& newest = m_newest[orderId];
        if (newest == nullptr || !Same(newest->item, item)) {
            newest = std::make_shared<Pushed>(Pushed{item, {}});
            ProtoHead& head = newest->item;
            head = ProtoHead{};
            head.Protocol = Row::kProtocol;
        }
        return newest;
    }

    // What went last to the connection for the order, null when nothing did; the caller stores into it.
    // Valid until the next change of the connection's entries.
    Shared& Slot(SOCKET socket, INT64 orderId) { return m_bySocket[socket][orderId]; }

    void Erase(SOCKET socket, INT64 orderId) {
        const auto connection = m_bySocket.find(socket);
        if (connection == m_bySocket.end()) return;
        connection->second.erase(orderId);
        if (connection->second.empty()) m_bySocket.erase(connection);
    }

    void EraseSocket(SOCKET socket) {
        const auto connection = m_bySocket.find(socket);
        if (connection == m_bySocket.end()) return;
        std::vector<INT64> orders;
        orders.reserve(connection->second.size());
        for (const auto& entry : connection->second) orders.push_back(entry.first);
        m_bySocket.erase(connection);
        for (const INT64 orderId : orders) ForgetUnshared(orderId);
    }

    // Erases every entry of the orders done(orderId) picks; done is asked once per order.
    template <class Done>
    void EraseOrdersIf(Done done) {
        std::unordered_map<INT64, bool> decided;
        for (auto connection = m_bySocket.begin(); connection != m_bySocket.end();) {
            std::erase_if(connection->second, [&](const auto& entry) {
                const auto [known, inserted] = decided.try_emplace(entry.first, false);
                if (inserted) known->second = done(entry.first);
                return known->second;
            });
            connection = connection->second.empty() ? m_bySocket.erase(connection) : std::next(connection);
        }
        std::erase_if(m_newest, [](const auto& newest) { return newest.second.use_count() == 1; });
    }

    // The order's newest item goes once no connection holds it.
    void ForgetUnshared(INT64 orderId) {
        const auto newest = m_newest.find(orderId);
        if (newest != m_newest.end() && newest->second.use_count() == 1) m_newest.erase(newest);
    }

    template <class Market>
    static void Send(const CTradeServerBase<Market>& server, SOCKET socket, Pushed& pushed) {
        if (socket == INVALID_SOCKET) return;
        if (pushed.text.empty()) {
            typename Row::Codec codec(nullptr, &pushed.item);
            if (!codec.MakeRetText(pushed.text)) pushed.text.clear();
        }
        if (!pushed.text.empty()) server.SendData(socket, pushed.text);
    }

private:
    std::unordered_map<SOCKET, std::unordered_map<INT64, Shared>> m_bySocket;
    std::unordered_map<INT64, Shared> m_newest;  // the item last built for each order
};
