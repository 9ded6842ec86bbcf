/*
 * Answers the host's HK and US trade calls from a scripted book, so that a test decides what the
 * host says and can look up what it was asked. A test fills FakeTradeBook with orders, statuses,
 * deals, refusals and texts; FakeTradeHK and FakeTradeUS turn each call into a FakeTradeCall and
 * pass it to the book. Requests go through Request, which hands out a cookie or applies a scripted
 * refusal, while reads are logged with Record and then looked up. Nothing here calls back with an
 * answer: a test takes the cookie from the log to match one to its request. The book's methods
 * lock m_lock themselves, so test and caller may be on different threads.
 */
#include "TradeFakeHost.h"

#include <algorithm>
#include <cwchar>

namespace e2e {

namespace {

// Cuts the text to fit and always ends it: with units 4, "00700" becomes "007" and a terminator.
// wcsncpy writes no terminator when the text fills the space, hence the explicit one. It also pads
// a shorter text with zeros, so the field must really have that many units. Units must be at least
// 1 and text must not be null.
void CopyText(wchar_t* field, std::size_t units, const wchar_t* text) {
    std::wcsncpy(field, text, units - 1);
    field[units - 1] = L'\0';
}

// A null pointer is logged as an empty text, since a std::wstring must not be built from null. The
// log therefore cannot tell a null argument from an empty one.
std::wstring TextOf(const wchar_t* text) {
    return text == nullptr ? std::wstring{} : std::wstring(text);
}

// Leaves the cookie and the time unset; the book fills them in under its lock, so that they follow
// the order of the log.
FakeTradeCall Call(std::string operation, std::vector<long long> numbers, std::wstring text = {},
                   std::wstring text2 = {}) {
    FakeTradeCall call;
    call.operation = std::move(operation);
    call.numbers = std::move(numbers);
    call.text = std::move(text);
    call.text2 = std::move(text2);
    return call;
}

}  // namespace

// LocalID is derived from the order id so that the two differ: order 5 gets local id 1005. This
// does not make GetSvrOrderID know the pair; that needs SetSvrOrderID.
HostOrderRecord MakeOrder(long long orderId, int status, const wchar_t* code, long long price,
                          long long qty) {
    HostOrderRecord order{};
    order.LocalID = orderId + 1000;
    order.OrderID = orderId;
    order.OrderType = 0;
    order.OrderSide = 0;
    // The record holds the status in eight bits, so a value outside 0 to 255 wraps: -1 is stored
    // as 255.
    order.Status = static_cast<std::uint8_t>(status);
    CopyText(order.StockCode, HOST_CODE_UNITS, code);
    CopyText(order.StockName, HOST_NAME_UNITS, L"腾华控股");
    order.Price = price;
    order.Qty = qty;
    order.DealtAvgPrice = 0;
    order.SubmitedTime = 1700000000;
    order.UpdatedTime = 1700000000;
    return order;
}

HostDealRecord MakeDeal(long long orderId, long long dealId, long long qty) {
    HostDealRecord deal{};
    deal.OrderID = orderId;
    deal.DealID = dealId;
    deal.OrderSide = 0;
    CopyText(deal.StockCode, HOST_CODE_UNITS, L"00700");
    CopyText(deal.StockName, HOST_NAME_UNITS, L"腾华控股");
    deal.Price = 350000;
    deal.Qty = qty;
    deal.Time = 1700000100;
    deal.ContraBrokerID = 7;
    CopyText(deal.ContraBrokerName, HOST_BROKER_NAME_UNITS, L"对手经纪");
    return deal;
}

// ---- the book ----------------------------------------------------------------------------------------

void FakeTradeBook::SetOrder(int env, const HostOrderRecord& order) {
    std::lock_guard lock(m_lock);
    // Replaces an order already held under the same env and id. The status goes into its own map
    // as well, because GetOrderStatus reads that map and GetOrderInfo reads the record; writing
    // just one would let the two disagree.
    m_orders[{env, order.OrderID}] = order;
    m_statuses[{env, order.OrderID}] = order.Status;
}

void FakeTradeBook::SetStatus(int env, long long orderId, int status) {
    std::lock_guard lock(m_lock);
    // The status is kept even when no such order exists, which lets a test have GetOrderStatus
    // succeed while GetOrderInfo fails for the same id. This map keeps the full int, the record
    // below just its low eight bits: 300 reads back as 300 here and as 44 in the record.
    m_statuses[{env, orderId}] = status;
    if (auto order = m_orders.find({env, orderId}); order != m_orders.end())
        order->second.Status = static_cast<std::uint8_t>(status);
}

void FakeTradeBook::SetSvrOrderID(int env, long long localId, long long orderId) {
    std::lock_guard lock(m_lock);
    m_svrIds[{env, localId}] = orderId;
}

void FakeTradeBook::SetDeals(int env, long long orderId, std::vector<HostDealRecord> deals) {
    std::lock_guard lock(m_lock);
    // Replaces the order's whole deal list rather than adding to it. The order itself need not be
    // in the book.
    m_deals[{env, orderId}] = std::move(deals);
}

void FakeTradeBook::SetServerTime(long long seconds) {
    std::lock_guard lock(m_lock);
    m_serverTime = seconds;
}

// The refusal lasts until Accept is called for the same name. The name must be the logged one, so
// refusing "PlaceOrder" leaves "USPlaceOrder" accepted. It acts on calls that go through Request;
// reads do not consult it.
void FakeTradeBook::Refuse(const std::string& operation, int err) {
    std::lock_guard lock(m_lock);
    m_refusals[operation] = err;
}

void FakeTradeBook::Accept(const std::string& operation) {
    std::lock_guard lock(m_lock);
    m_refusals.erase(operation);
}

void FakeTradeBook::SetErrDesc(long long err, const std::wstring& text) {
    std::lock_guard lock(m_lock);
    m_errDescs[err] = text;
}

// Both settings act on the size query of GetOrderIDList, the call with a null array. An empty
// toldCount means the true number of orders is told.
void FakeTradeBook::ScriptOrderIDCount(bool fails, std::optional<int> toldCount) {
    std::lock_guard lock(m_lock);
    m_orderIdCountFails = fails;
    m_toldOrderIdCount = toldCount;
}

std::vector<FakeTradeCall> FakeTradeBook::Calls() const {
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<FakeTradeCall> FakeTradeBook::CallsOf(const std::string& operation) const {
    std::lock_guard lock(m_lock);
    std::vector<FakeTradeCall> calls;
    for (const FakeTradeCall& call : m_calls)
        if (call.operation == operation) calls.push_back(call);
    return calls;
}

std::size_t FakeTradeBook::Count(const std::string& operation) const {
    return CallsOf(operation).size();
}

// Counts refused calls too, since those are logged as well. It returns at once if the count is
// already reached, and false if the timeout passes first.
bool FakeTradeBook::WaitForCount(const std::string& operation, std::size_t count,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_lock);
    // The wait gives up m_lock while sleeping, so that calls can still be logged. The condition
    // walks m_calls itself because Count would try to take m_lock again while it is held here.
    return m_changed.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const auto& call) {
                   return call.operation == operation;
               })) >= count;
    });
}

// nth counts from 1: the first call is nth 1 and sits at index 0. A timeout gives 0. The lock is
// dropped between the wait and the lookup, which does no harm because the log grows at its end and
// the nth call keeps its place.
int FakeTradeBook::WaitForCookie(const std::string& operation, std::size_t nth,
                                 std::chrono::milliseconds timeout) const {
    if (!WaitForCount(operation, nth, timeout)) return 0;
    return CallsOf(operation).at(nth - 1).cookie;
}

// Refusal check, cookie and log entry happen under one lock, so accepted calls stand in the log in
// the order of their cookies. The callers treat a result other than 0 as success.
int FakeTradeBook::Request(FakeTradeCall call, int* cookie, int* err) {
    std::lock_guard lock(m_lock);
    const auto refusal = m_refusals.find(call.operation);
    if (refusal != m_refusals.end()) {
        // Operations without an error argument pass null here, so their refusal shows just in the
        // returned false. The caller's cookie is not written on a refusal.
        if (err != nullptr) *err = refusal->second;
    } else {
        call.cookie = m_nextCookie++;
        *cookie = call.cookie;
    }
    // Read before the call is moved into the log, after which it should no longer be used.
    const int given = call.cookie;
    call.at = std::chrono::steady_clock::now();
    // A refused call is logged too, so a test can see that the request reached the host.
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
    return given;
}

void FakeTradeBook::Record(FakeTradeCall call) {
    std::lock_guard lock(m_lock);
    call.at = std::chrono::steady_clock::now();
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
}

// Hands out a copy, so the caller can use it after the lock is released, even if a test changes
// the order meanwhile.
std::optional<HostOrderRecord> FakeTradeBook::Order(int env, long long orderId) const {
    std::lock_guard lock(m_lock);
    const auto order = m_orders.find({env, orderId});
    if (order == m_orders.end()) return std::nullopt;
    return order->second;
}

std::optional<int> FakeTradeBook::Status(int env, long long orderId) const {
    std::lock_guard lock(m_lock);
    const auto status = m_statuses.find({env, orderId});
    if (status == m_statuses.end()) return std::nullopt;
    return status->second;
}

long long FakeTradeBook::SvrOrderID(int env, long long localId) const {
    std::lock_guard lock(m_lock);
    const auto id = m_svrIds.find({env, localId});
    // An unknown local id gives 0, so 0 stands for no server id yet.
    return id == m_svrIds.end() ? 0 : id->second;
}

std::vector<HostDealRecord> FakeTradeBook::Deals(int env, long long orderId) const {
    std::lock_guard lock(m_lock);
    const auto deals = m_deals.find({env, orderId});
    return deals == m_deals.end() ? std::vector<HostDealRecord>{} : deals->second;
}

// Lists orders put in with SetOrder; an id known just through SetStatus does not appear.
std::vector<long long> FakeTradeBook::OrderIDs(int env) const {
    std::lock_guard lock(m_lock);
    std::vector<long long> ids;
    for (const auto& [key, order] : m_orders)
        if (key.first == env) ids.push_back(key.second);
    return ids;
}

std::pair<bool, std::optional<int>> FakeTradeBook::OrderIDCountScript() const {
    std::lock_guard lock(m_lock);
    return {m_orderIdCountFails, m_toldOrderIdCount};
}

long long FakeTradeBook::ServerTime() const {
    std::lock_guard lock(m_lock);
    return m_serverTime;
}

std::optional<std::wstring> FakeTradeBook::ErrDesc(long long err) const {
    std::lock_guard lock(m_lock);
    const auto text = m_errDescs.find(err);
    if (text == m_errDescs.end()) return std::nullopt;
    return text->second;
}

// ---- shared reads --------------------------------------------------------------------------------------

namespace {

// The call is logged even when the order is unknown, and then *status keeps what the caller had in
// it. Logging and lookup lock separately, so a change made between them is seen by the lookup.
bool ReadStatus(FakeTradeBook& book, int env, INT64 orderId, int* status) {
    book.Record(Call("GetOrderStatus", {env, orderId}));
    const std::optional<int> found = book.Status(env, orderId);
    if (found) *status = *found;
    return found.has_value();
}

bool ReadOrder(FakeTradeBook& book, int env, INT64 orderId, HostOrderRecord* out) {
    book.Record(Call("GetOrderInfo", {env, orderId}));
    const std::optional<HostOrderRecord> found = book.Order(env, orderId);
    if (found) *out = *found;
    return found.has_value();
}

// Works in two steps: a null buffer asks for the number of deals, then a second call fetches them.
// The log keeps 0 or 1 for which step it was, and *count as it was on entry. An unknown order
// counts as one with no deals and still gives true.
bool ReadDeals(FakeTradeBook& book, int env, INT64 orderId, HostDealRecord** buffer, int* count) {
    book.Record(Call("GetOrderDeals", {env, orderId, buffer == nullptr ? 0 : 1, *count}));
    const std::vector<HostDealRecord> deals = book.Deals(env, orderId);
    if (buffer == nullptr) {
        *count = static_cast<int>(deals.size());
        return true;
    }
    // Never copies more than the caller has room for: with room for 2 and 3 deals in the book, 2
    // are copied and *count becomes 2.
    const int n = std::min(*count, static_cast<int>(deals.size()));
    std::copy_n(deals.begin(), n, *buffer);
    *count = n;
    return true;
}

bool ReadOrderIDs(FakeTradeBook& book, int env, INT64* ids, int* count) {
    book.Record(Call("GetOrderIDList", {env, ids == nullptr ? 0 : 1, *count}));
    const std::vector<long long> all = book.OrderIDs(env);
    if (ids == nullptr) {
        // The script lets the told size differ from the real one. With 2 orders and a told count
        // of 5, a caller makes room for 5, and its second call then copies 2 and sets *count to 2.
        const auto [fails, told] = book.OrderIDCountScript();
        if (fails) return false;
        *count = told.value_or(static_cast<int>(all.size()));
        return true;
    }
    const int n = std::min(*count, static_cast<int>(all.size()));
    std::copy_n(all.begin(), n, ids);
    *count = n;
    return true;
}

// Without a scripted text the buffer is left as the caller gave it. With one, the full
// HOST_ERR_DESC_UNITS are written, however short the text, so the buffer must be that large.
void WriteErrDesc(FakeTradeBook& book, INT64 err, wchar_t* text) {
    book.Record(Call("GetErrDesc", {err}));
    if (const std::optional<std::wstring> desc = book.ErrDesc(err))
        CopyText(text, HOST_ERR_DESC_UNITS, desc->c_str());
}

void WriteServerTime(FakeTradeBook& book, INT64* time) {
    book.Record(Call("GetServerTime", {*time}));
    // A book time of 0 means none is set, and the caller's value stays.
    if (book.ServerTime() != 0) *time = book.ServerTime();
}

INT64 SvrOrderID(FakeTradeBook& book, int env, INT64 localId) {
    book.Record(Call("GetSvrOrderID", {env, localId}));
    return book.SvrOrderID(env, localId);
}

}  // namespace

// ---- HK ------------------------------------------------------------------------------------------------

bool FakeTradeHK::UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) {
    return m_book.Request(Call("UnlockTrade", {}, TextOf(password), TextOf(passwordMD5)), cookie, nullptr) !=
           0;
}

bool FakeTradeHK::PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code,
                             INT64 price, INT64 qty, int* err) {
    // The logged numbers run env, type, side, price, quantity, so the price is at index 3; the
    // code goes into the text.
    return m_book.Request(Call("PlaceOrder", {env, orderType, orderSide, price, qty}, TextOf(code)), cookie,
                          err) != 0;
}

bool FakeTradeHK::GetOrderStatus(int env, INT64 orderId, int* status) {
    return ReadStatus(m_book, env, orderId, status);
}

bool FakeTradeHK::GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) {
    return ReadOrder(m_book, env, orderId, out);
}

bool FakeTradeHK::SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) {
    return m_book.Request(Call("SetOrderStatus", {env, orderId, status}), cookie, err) != 0;
}

bool FakeTradeHK::ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) {
    return m_book.Request(Call("ChangeOrder", {env, orderId, price, qty}), cookie, err) != 0;
}

void FakeTradeHK::GetErrDesc(INT64 err, wchar_t* text) {
    WriteErrDesc(m_book, err, text);
}

bool FakeTradeHK::QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) {
    // The two times are logged as text and text2, as the dates of the history queries are.
    return m_book.Request(Call("QueryOrderList", {env}, TextOf(startTime), TextOf(endTime)), cookie,
                          nullptr) != 0;
}

bool FakeTradeHK::QueryDealList(int env, int* cookie) {
    return m_book.Request(Call("QueryDealList", {env}), cookie, nullptr) != 0;
}

bool FakeTradeHK::QueryAccInfo(int env, int* cookie) {
    return m_book.Request(Call("QueryAccInfo", {env}), cookie, nullptr) != 0;
}

bool FakeTradeHK::QueryPositionList(int env, int* cookie) {
    return m_book.Request(Call("QueryPositionList", {env}), cookie, nullptr) != 0;
}

INT64 FakeTradeHK::GetSvrOrderID(int env, INT64 localId) {
    return SvrOrderID(m_book, env, localId);
}

bool FakeTradeHK::GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) {
    return ReadDeals(m_book, env, orderId, buffer, count);
}

void FakeTradeHK::GetServerTime(INT64* time) {
    WriteServerTime(m_book, time);
}

bool FakeTradeHK::QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                    int* err) {
    return m_book.Request(Call("QueryHisOrderList", {env}, TextOf(startDate), TextOf(endDate)), cookie,
                          err) != 0;
}

bool FakeTradeHK::QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                   int* err) {
    return m_book.Request(Call("QueryHisDealList", {env}, TextOf(startDate), TextOf(endDate)), cookie, err) !=
           0;
}

bool FakeTradeHK::GetOrderIDList(int env, INT64* ids, int* count) {
    return ReadOrderIDs(m_book, env, ids, count);
}

// ---- US: the book's env 0, operations named with a "US" prefix ----------------------------------------

bool FakeTradeUS::PlaceOrder(int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                             INT64 qty, int* err) {
    // US requests log no env, so the numbers start one place earlier than for HK: the price is at
    // index 2.
    return m_book.Request(Call("USPlaceOrder", {orderType, orderSide, price, qty}, TextOf(code)), cookie,
                          err) != 0;
}

bool FakeTradeUS::SetOrderStatus(int* cookie, INT64 orderId, int status) {
    return m_book.Request(Call("USSetOrderStatus", {orderId, status}), cookie, nullptr) != 0;
}

bool FakeTradeUS::ChangeOrder(int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) {
    return m_book.Request(Call("USChangeOrder", {orderId, price, qty}), cookie, err) != 0;
}

void FakeTradeUS::GetErrDesc(INT64 err, wchar_t* text) {
    WriteErrDesc(m_book, err, text);
}

bool FakeTradeUS::QueryOrderList(int* cookie, const wchar_t* startTime, const wchar_t* endTime) {
    return m_book.Request(Call("USQueryOrderList", {}, TextOf(startTime), TextOf(endTime)), cookie,
                          nullptr) != 0;
}

bool FakeTradeUS::QueryDealList(int* cookie) {
    return m_book.Request(Call("USQueryDealList", {}), cookie, nullptr) != 0;
}

bool FakeTradeUS::QueryAccInfo(int* cookie) {
    return m_book.Request(Call("USQueryAccInfo", {}), cookie, nullptr) != 0;
}

bool FakeTradeUS::QueryPositionList(int* cookie) {
    return m_book.Request(Call("USQueryPositionList", {}), cookie, nullptr) != 0;
}

INT64 FakeTradeUS::GetSvrOrderID(INT64 localId) {
    // The shared reads log their plain names with env 0, without the "US" prefix. A test that
    // counts "GetSvrOrderID" or "GetOrderInfo" thus counts HK and US calls together, if both use
    // one book.
    return SvrOrderID(m_book, 0, localId);
}

bool FakeTradeUS::GetOrderStatus(INT64 orderId, int* status) {
    return ReadStatus(m_book, 0, orderId, status);
}

bool FakeTradeUS::GetOrderInfo(INT64 orderId, HostOrderRecord* out) {
    return ReadOrder(m_book, 0, orderId, out);
}

bool FakeTradeUS::GetOrderDeals(INT64 orderId, HostDealRecord** buffer, int* count) {
    return ReadDeals(m_book, 0, orderId, buffer, count);
}

void FakeTradeUS::GetServerTime(INT64* time) {
    WriteServerTime(m_book, time);
}

bool FakeTradeUS::QueryHisOrderList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) {
    return m_book.Request(Call("USQueryHisOrderList", {}, TextOf(startDate), TextOf(endDate)), cookie, err) !=
           0;
}

bool FakeTradeUS::QueryHisDealList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) {
    return m_book.Request(Call("USQueryHisDealList", {}, TextOf(startDate), TextOf(endDate)), cookie, err) !=
           0;
}

bool FakeTradeUS::GetOrderIDList(INT64* ids, int* count) {
    return ReadOrderIDs(m_book, 0, ids, count);
}

}  // namespace e2e
