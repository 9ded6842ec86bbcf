/*
 * Carries out the trade operations for one market: it records the call, checks the out pointers,
 * asks the broker about the account and translates the outcome to the host's bool, cookie and
 * error form. Requests go through Hand, which gives out a cookie for an answer that comes later;
 * reads fill the caller's memory at once. Most operations record first, so that calls turned away
 * for a null pointer are recorded too. The unlock differs, because its record holds the broker's
 * verdict.
 */
#include "hostsim/services/TradeDesk.h"

#include <algorithm>
#include <vector>

#include "hostsim/broker/BrokerCodes.h"
#include "hostsim/recording/CallNote.h"
#include "hostsim/services/HostText.h"
#include "hostsim/services/TradeRecords.h"
#include "selvane/hostapi/HostConstants.h"

namespace hostsim {

namespace {

// Building a wstring from a null pointer is undefined, so null is turned into an empty string
// first.
std::wstring TextOf(const wchar_t* text) {
    return text == nullptr ? std::wstring() : std::wstring(text);
}

// The two-call reads: with no buffer the count is told; with one, at most *count items are written and
// *count becomes the number written.
template <typename Item, typename Out>
void Fill(const std::vector<Item>& items, Out* buffer, int* count, Out (*convert)(const Item&)) {
    // *count is only written on this path, so the caller need not set it before asking for the
    // size.
    if (buffer == nullptr) {
        *count = static_cast<int>(items.size());
        return;
    }
    // A negative count cast to size_t would become a huge room, so zero and below mean no room.
    // With 3 items, a count of 5 writes 3 and ends as 3; a count of 2 writes 2 and stays 2.
    std::size_t room = *count > 0 ? static_cast<std::size_t>(*count) : 0;
    std::size_t written = std::min(room, items.size());
    for (std::size_t i = 0; i < written; ++i) {
        buffer[i] = convert(items[i]);
    }
    *count = static_cast<int>(written);
}

// Lets plain ids pass through Fill, which needs a converter. The parameter is a reference because
// Fill expects a function taking const Item&.
INT64 Same(const std::int64_t& id) {
    return id;
}

}  // namespace

TradeDesk::TradeDesk(const char* interfaceName, TradeMarket market, Broker& broker, CallRecorder& recorder)
    : m_interfaceName(interfaceName), m_market(market), m_broker(broker), m_recorder(recorder) {}

// Only HK tells accounts apart by env; a US desk has one account and ignores the argument.
AccountKey TradeDesk::AccountOf(int env) const {
    return m_market == TradeMarket::HK ? AccountKey{TradeMarket::HK, env} : kUSRealAccount;
}

// Works at three levels set by the recorder: nothing kept, calls only counted, or whole calls
// recorded. The first two return before a vector or string is built, which keeps frequent calls
// cheap.
void TradeDesk::Note(const char* operation, std::optional<int> env, std::initializer_list<long long> numbers,
                     const wchar_t* text) {
    if (!m_recorder.KeepsAnything()) {
        return;
    }
    if (!m_recorder.Recording()) {
        m_recorder.CountCall(operation, m_interfaceName.c_str());
        return;
    }
    std::vector<long long> noted;
    // The env leads the numbers, for HK only. PlaceOrder with env 1 is noted as 1, orderType,
    // orderSide, price, qty on an HK desk, and as the last four on a US one. Operations without an
    // account pass nullopt.
    if (m_market == TradeMarket::HK && env) {
        noted.push_back(*env);
    }
    noted.insert(noted.end(), numbers.begin(), numbers.end());
    RecordedCall call;
    call.operation = m_interfaceName + "::" + operation;
    call.numbers = std::move(noted);
    if (text != nullptr) {
        call.text = text;
    }
    m_recorder.Record(std::move(call));
}

// Writes *cookie only on acceptance and *err only on a refusal that has a code, so otherwise the
// caller's values stay as they were. cookie is not checked here: every caller must have ruled out
// null. err may be null.
bool TradeDesk::Hand(const Submitted& submitted, int* cookie, int* err) {
    if (submitted.accepted) {
        *cookie = submitted.cookie;
    } else if (err != nullptr && submitted.refusal != BROKER_REFUSED_NO_CODE) {
        *err = submitted.refusal;
    }
    return submitted.accepted;
}

bool TradeDesk::UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) {
    // Without a place for the cookie the broker is not asked at all, so the market stays as it was
    // and the call is noted as unmatched.
    if (cookie == nullptr) {
        Note("UnlockTrade", std::nullopt, {0});
        return false;
    }
    // The broker goes first because the note needs its result. What is recorded is 1 or 0 for a
    // match, not the password or its digest.
    Submitted submitted = m_broker.Unlock(password, passwordMD5);
    Note("UnlockTrade", std::nullopt, {submitted.passwordMatched ? 1 : 0});
    return Hand(submitted, cookie, nullptr);
}

bool TradeDesk::PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code,
                           INT64 price, INT64 qty, int* err) {
    Note("PlaceOrder", env, {orderType, orderSide, price, qty}, code);
    // Checked before the broker is called: an order placed without a cookie could not be matched
    // to its answer.
    if (cookie == nullptr) {
        return false;
    }
    // The code's room is kept from one placement to the next.
    m_code.assign(code == nullptr ? L"" : code);
    return Hand(m_broker.PlaceOrder(AccountOf(env), orderType, orderSide, m_code, price, qty), cookie, err);
}

bool TradeDesk::GetOrderStatus(int env, INT64 orderId, int* status) {
    Note("GetOrderStatus", env, {orderId});
    std::optional<int> found = m_broker.OrderStatus(AccountOf(env), orderId);
    // False covers both an order the broker does not find and a null status; *status is written
    // only on success.
    if (!found || status == nullptr) {
        return false;
    }
    *status = *found;
    return true;
}

bool TradeDesk::GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) {
    Note("GetOrderInfo", env, {orderId});
    // A null out ends the expression before the broker is asked. The order is converted inside the
    // read, through the reference the broker lends to the lambda.
    return out != nullptr && m_broker.ReadOrder(AccountOf(env), orderId, [out](const BrokerOrder& order) {
        *out = HostOrderOf(order);
    });
}

bool TradeDesk::SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) {
    Note("SetOrderStatus", env, {orderId, status});
    if (cookie == nullptr) {
        return false;
    }
    return Hand(m_broker.SetOrderStatus(AccountOf(env), orderId, status), cookie, err);
}

bool TradeDesk::ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) {
    Note("ChangeOrder", env, {orderId, price, qty});
    if (cookie == nullptr) {
        return false;
    }
    return Hand(m_broker.ChangeOrder(AccountOf(env), orderId, price, qty), cookie, err);
}

void TradeDesk::GetErrDesc(INT64 err, wchar_t* text) {
    Note("GetErrDesc", std::nullopt, {err});
    // For a code without a text the buffer is left untouched, so the caller should not expect it
    // to be emptied. Otherwise HOST_ERR_DESC_UNITS is the size given to the copy.
    if (const wchar_t* found = BrokerErrorText(err)) {
        CopyText(text, HOST_ERR_DESC_UNITS, found);
    }
}

bool TradeDesk::QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) {
    Note("QueryOrderList", env, {});
    if (cookie == nullptr) {
        return false;
    }
    // Null times reach the broker as empty strings. There is no err parameter, so a refusal shows
    // only as false.
    return Hand(m_broker.QueryOrders(AccountOf(env), TextOf(startTime), TextOf(endTime)), cookie, nullptr);
}

bool TradeDesk::QueryDealList(int env, int* cookie) {
    Note("QueryDealList", env, {});
    return cookie != nullptr && Hand(m_broker.QueryDeals(AccountOf(env)), cookie, nullptr);
}

bool TradeDesk::QueryAccInfo(int env, int* cookie) {
    Note("QueryAccInfo", env, {});
    return cookie != nullptr && Hand(m_broker.QueryAccount(AccountOf(env)), cookie, nullptr);
}

bool TradeDesk::QueryPositionList(int env, int* cookie) {
    Note("QueryPositionList", env, {});
    return cookie != nullptr && Hand(m_broker.QueryPositions(AccountOf(env)), cookie, nullptr);
}

INT64 TradeDesk::GetSvrOrderID(int env, INT64 localId) {
    Note("GetSvrOrderID", env, {localId});
    // Returns the broker's answer directly; there is no cookie and no later callback.
    return m_broker.ServerOrderId(AccountOf(env), localId);
}

bool TradeDesk::GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) {
    Note("GetOrderDeals", env, {orderId});
    if (count == nullptr) {
        return false;
    }
    // Read straight from the broker's books: an order's deals are asked for on every subscription with a
    // first push, once for the count and once for the records.
    HostDealRecord* out = buffer == nullptr ? nullptr : *buffer;
    std::optional<std::size_t> told;
    // Either a null buffer or a null pointer inside it asks for the count alone, and *count is
    // then not read.
    if (out == nullptr) {
        told = m_broker.OrderDealCount(AccountOf(env), orderId);
    } else {
        // The caller's *count is the array's room; zero or a negative number becomes a room of 0
        // instead of wrapping to a huge one.
        const std::size_t room = *count > 0 ? static_cast<std::size_t>(*count) : 0;
        // The lambda advances the local out, one record per deal, so the caller's own *buffer
        // still points at the start of the array. The room passed along is what bounds these
        // writes.
        told = m_broker.ReadOrderDeals(AccountOf(env), orderId, room,
                                       [&out](const BrokerDeal& deal) { *out++ = HostDealOf(deal); });
    }
    // No value means failure, which differs from a told 0: the first returns false and leaves
    // *count alone, the second returns true with *count 0.
    if (!told) {
        return false;
    }
    *count = static_cast<int>(*told);
    return true;
}

void TradeDesk::GetServerTime(INT64* time) {
    Note("GetServerTime", std::nullopt, {});
    if (time != nullptr) {
        *time = m_broker.ServerTime();
    }
}

bool TradeDesk::QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                  int* err) {
    Note("QueryHisOrderList", env, {});
    if (cookie == nullptr) {
        return false;
    }
    // Unlike QueryOrderList, the history queries pass err on, so a refusal's code can reach the
    // caller.
    return Hand(m_broker.QueryHistoryOrders(AccountOf(env), TextOf(startDate), TextOf(endDate)), cookie, err);
}

bool TradeDesk::QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                 int* err) {
    Note("QueryHisDealList", env, {});
    if (cookie == nullptr) {
        return false;
    }
    return Hand(m_broker.QueryHistoryDeals(AccountOf(env), TextOf(startDate), TextOf(endDate)), cookie, err);
}

bool TradeDesk::GetOrderIDList(int env, INT64* ids, int* count) {
    Note("GetOrderIDList", env, {});
    if (count == nullptr) {
        return false;
    }
    // ids may be null to learn the count first. The result is true whenever count is given, even
    // for an empty list.
    Fill(m_broker.OrderIds(AccountOf(env)), ids, count, &Same);
    return true;
}

// Records the name and nothing else; the broker is not involved.
void TradeDesk::Reserved(const char* operation) {
    Note(operation, std::nullopt, {});
}

}  // namespace hostsim
