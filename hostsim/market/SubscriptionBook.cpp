/*
 * Keeps two views of the same facts, which must change together: the subscriptions as an ordered
 * list with start times and as a count of holders per stock and kind, and the push registrations
 * as one ordered list and as a list per stock. The ordered lists answer questions about a
 * connection, the others questions about a stock. Subscribing, unsubscribing and setting a push
 * also note the connection as known, and closing it takes it out of every view.
 */
#include "hostsim/market/SubscriptionBook.h"

#include <algorithm>
#include <iterator>

namespace hostsim {

SubscribeResult SubscriptionBook::Subscribe(SOCKET socket, INT64 stockId, int kind, std::int64_t nowMs) {
    // Noted before any check, so a connection whose request is refused is known as well.
    m_known.insert(socket);
    auto same = [&](const Held& held) {
        return held.record.socket == socket && held.record.stockId == stockId && held.record.kind == kind;
    };
    // This comes before the limit check so that repeating a held subscription succeeds even when
    // the book is full.
    if (std::any_of(m_held.begin(), m_held.end(), same)) {
        return SubscribeResult::Done;
    }
    if (static_cast<int>(m_held.size()) >= m_limit) {
        return SubscribeResult::LimitReached;
    }
    m_held.push_back({{socket, stockId, kind}, nowMs});
    ++m_holders[{stockId, kind}];
    return SubscribeResult::Done;
}

SubscribeResult SubscriptionBook::Unsubscribe(SOCKET socket, INT64 stockId, int kind, std::int64_t nowMs) {
    m_known.insert(socket);
    auto found = std::find_if(m_held.begin(), m_held.end(), [&](const Held& held) {
        return held.record.socket == socket && held.record.stockId == stockId && held.record.kind == kind;
    });
    if (found == m_held.end()) {
        return SubscribeResult::Done;
    }
    // An age equal to the wait is enough: with a wait of 60000 and a start at 1000, a request at
    // 60999 is too young and one at 61000 passes.
    if (nowMs - found->sinceMs < m_unsubscribeWaitMs) {
        return SubscribeResult::TooYoung;
    }
    m_held.erase(found);
    // The entry must go at zero, because IsSubscribed and KindsOf look only at whether it exists
    // and not at its count.
    if (--m_holders[{stockId, kind}] == 0) {
        m_holders.erase({stockId, kind});
    }
    return SubscribeResult::Done;
}

bool SubscriptionBook::IsSubscribed(INT64 stockId, int kind) const {
    return m_holders.count({stockId, kind}) != 0;
}

std::set<int> SubscriptionBook::KindsOf(INT64 stockId) const {
    std::set<int> kinds;
    // Keys sort by stock and then by kind, so a stock's kinds lie side by side. The walk starts at
    // kind 0 and would pass over negative kinds.
    for (auto it = m_holders.lower_bound({stockId, 0}); it != m_holders.end() && it->first.first == stockId;
         ++it) {
        kinds.insert(it->first.second);
    }
    return kinds;
}

std::vector<SubscriptionRecord> SubscriptionBook::SubscriptionsOf(SOCKET socket) const {
    std::vector<SubscriptionRecord> found;
    for (const Held& held : m_held) {
        if (socket == 0 || held.record.socket == socket) {
            found.push_back(held.record);
        }
    }
    return found;
}

void SubscriptionBook::SetPush(SOCKET socket, INT64 stockId, int pushType, bool drop) {
    m_known.insert(socket);
    const PushRegistration push{socket, stockId, pushType};
    // This creates an empty list for a stock that has none yet; the check at the end removes it
    // again if nothing was added.
    std::vector<PushRegistration>& ofStock = m_pushesOfStock[stockId];
    const auto found = std::find(ofStock.begin(), ofStock.end(), push);
    if (drop && found != ofStock.end()) {
        ofStock.erase(found);
        // The search needs no check for a miss, since both lists hold the same registrations.
        // Adding one twice or dropping an absent one changes nothing.
        m_pushes.erase(std::find(m_pushes.begin(), m_pushes.end(), push));
    } else if (!drop && found == ofStock.end()) {
        ofStock.push_back(push);
        m_pushes.push_back(push);
    }
    if (ofStock.empty()) {
        m_pushesOfStock.erase(stockId);
    }
}

std::vector<PushRegistration> SubscriptionBook::PushesOf(SOCKET socket) const {
    std::vector<PushRegistration> found;
    std::copy_if(m_pushes.begin(), m_pushes.end(), std::back_inserter(found),
                 [&](const PushRegistration& push) { return socket == 0 || push.socket == socket; });
    return found;
}

// The pointer leads into the book itself: a later SetPush or ConnectionClosed may change the list
// or remove it, so callers should not keep it across those calls.
const std::vector<PushRegistration>* SubscriptionBook::PushesOfStock(INT64 stockId) const {
    const auto found = m_pushesOfStock.find(stockId);
    return found == m_pushesOfStock.end() ? nullptr : &found->second;
}

void SubscriptionBook::ConnectionClosed(SOCKET socket) {
    for (auto held = m_held.begin(); held != m_held.end();) {
        if (held->record.socket != socket) {
            ++held;
            continue;
        }
        // The key is taken before the record is erased. The unsubscribe wait does not apply here,
        // and socket 0 has no special meaning as it does in the queries.
        auto key = std::make_pair(held->record.stockId, held->record.kind);
        if (--m_holders[key] == 0) {
            m_holders.erase(key);
        }
        held = m_held.erase(held);
    }
    const auto ofSocket = [&](const PushRegistration& push) { return push.socket == socket; };
    std::erase_if(m_pushes, ofSocket);
    for (auto stock = m_pushesOfStock.begin(); stock != m_pushesOfStock.end();) {
        std::erase_if(stock->second, ofSocket);
        // Stocks left without registrations are removed, which keeps PushesOfStock returning null
        // for them.
        stock = stock->second.empty() ? m_pushesOfStock.erase(stock) : std::next(stock);
    }
    m_known.erase(socket);
}

}  // namespace hostsim
