#pragma once
// Scripted HK and US trading services for the trade tests: every call the plug-in makes is recorded, the
// answers of the synchronous reads come from a small order book the test fills, and asynchronous requests
// are accepted (with a fresh cookie) or refused as the test says. Nothing answers on its own: the test
// delivers each answer through the plug-in's callbacks on the window thread. Thread-safe: the plug-in
// calls on the window thread while the test reads from its own.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "selvane/hostapi/IHostTrade_HK.h"
#include "selvane/hostapi/IHostTrade_US.h"

namespace e2e {

struct FakeTradeCall {
    std::string operation;           // e.g. "PlaceOrder"
    std::vector<long long> numbers;  // integer arguments in order (env first for HK)
    std::wstring text;               // code, password, or the start of a query's range
    std::wstring text2;              // password digest, or the end of a query's range
    int cookie = 0;                  // the cookie handed out, 0 when refused
    std::chrono::steady_clock::time_point at{};
};

// The state both markets' fakes read: orders by (env, order id), server ids by (env, local id), deals by
// (env, order id). US entries use env 0.
class FakeTradeBook {
public:
    using Key = std::pair<int, long long>;

    void SetOrder(int env, const HostOrderRecord& order);
    void SetStatus(int env, long long orderId, int status);
    void SetSvrOrderID(int env, long long localId, long long orderId);
    void SetDeals(int env, long long orderId, std::vector<HostDealRecord> deals);
    void SetServerTime(long long seconds);
    // Refuse the next asynchronous requests of that operation with err (false from the call).
    void Refuse(const std::string& operation, int err);
    void Accept(const std::string& operation);
    // A text GetErrDesc writes for err; without one the buffer stays as it was.
    void SetErrDesc(long long err, const std::wstring& text);
    // GetOrderIDList without a buffer: false when fails, else it tells toldCount (when given) instead of
    // the number of orders. With a buffer it reads as before.
    void ScriptOrderIDCount(bool fails, std::optional<int> toldCount = std::nullopt);

    std::vector<FakeTradeCall> Calls() const;
    std::vector<FakeTradeCall> CallsOf(const std::string& operation) const;
    std::size_t Count(const std::string& operation) const;
    bool WaitForCount(const std::string& operation, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The cookie of the newest accepted call of the operation, waiting for it when needed; 0 when none.
    int WaitForCookie(const std::string& operation, std::size_t nth = 1,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Used by the fakes (window thread).
    int Request(FakeTradeCall call, int* cookie, int* err);
    void Record(FakeTradeCall call);
    std::optional<HostOrderRecord> Order(int env, long long orderId) const;
    std::optional<int> Status(int env, long long orderId) const;
    long long SvrOrderID(int env, long long localId) const;
    std::vector<HostDealRecord> Deals(int env, long long orderId) const;
    std::vector<long long> OrderIDs(int env) const;
    // Whether a count-only GetOrderIDList fails, and the count it tells (nullopt: the true one).
    std::pair<bool, std::optional<int>> OrderIDCountScript() const;
    long long ServerTime() const;
    std::optional<std::wstring> ErrDesc(long long err) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<FakeTradeCall> m_calls;
    std::map<Key, HostOrderRecord> m_orders;
    std::map<Key, int> m_statuses;
    std::map<Key, long long> m_svrIds;
    std::map<Key, std::vector<HostDealRecord>> m_deals;
    std::map<std::string, int> m_refusals;
    std::map<long long, std::wstring> m_errDescs;
    long long m_serverTime = 0;
    bool m_orderIdCountFails = false;
    std::optional<int> m_toldOrderIdCount;
    int m_nextCookie = 500;
};

class FakeTradeHK : public IHostTrade_HK {
public:
    explicit FakeTradeHK(FakeTradeBook& book) : m_book(book) {}
    virtual ~FakeTradeHK() = default;

    bool UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) override;
    bool PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                    INT64 qty, int* err) override;
    bool GetOrderStatus(int env, INT64 orderId, int* status) override;
    bool GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) override;
    bool SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) override;
    bool ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override;
    void Reserved_6() override {}
    void GetErrDesc(INT64 err, wchar_t* text) override;
    bool QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) override;
    bool QueryDealList(int env, int* cookie) override;
    bool QueryAccInfo(int env, int* cookie) override;
    bool QueryPositionList(int env, int* cookie) override;
    INT64 GetSvrOrderID(int env, INT64 localId) override;
    bool GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) override;
    void GetServerTime(INT64* time) override;
    bool QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                           int* err) override;
    bool QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                          int* err) override;
    bool GetOrderIDList(int env, INT64* ids, int* count) override;

private:
    FakeTradeBook& m_book;
};

class FakeTradeUS : public IHostTrade_US {
public:
    explicit FakeTradeUS(FakeTradeBook& book) : m_book(book) {}
    virtual ~FakeTradeUS() = default;

    bool PlaceOrder(int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price, INT64 qty,
                    int* err) override;
    bool SetOrderStatus(int* cookie, INT64 orderId, int status) override;
    bool ChangeOrder(int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override;
    void GetErrDesc(INT64 err, wchar_t* text) override;
    bool QueryOrderList(int* cookie, const wchar_t* startTime, const wchar_t* endTime) override;
    bool QueryDealList(int* cookie) override;
    bool QueryAccInfo(int* cookie) override;
    bool QueryPositionList(int* cookie) override;
    INT64 GetSvrOrderID(INT64 localId) override;
    bool GetOrderStatus(INT64 orderId, int* status) override;
    bool GetOrderInfo(INT64 orderId, HostOrderRecord* out) override;
    bool GetOrderDeals(INT64 orderId, HostDealRecord** buffer, int* count) override;
    void GetServerTime(INT64* time) override;
    bool QueryHisOrderList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override;
    bool QueryHisDealList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override;
    bool GetOrderIDList(INT64* ids, int* count) override;

private:
    FakeTradeBook& m_book;
};

// An order record as the fakes hand it out.
HostOrderRecord MakeOrder(long long orderId, int status, const wchar_t* code = L"00700",
                          long long price = 350000, long long qty = 100);
HostDealRecord MakeDeal(long long orderId, long long dealId, long long qty);

}  // namespace e2e
