#pragma once
// The simulated broker: three accounts kept apart (HK real, HK simulated, US real), the trade password, and
// orders that are answered, numbered, filled against the market's prices, changed, cancelled, disabled,
// enabled and deleted as a broker would. The host's trade services are thin adapters over it.
//
// Time is the clock's. A request call (on the host's main thread) is refused at once or accepted with a
// fresh cookie; an accepted one is processed one answer delay later in a clock task, which changes the
// accounts and then tells the listener (BrokerEvents) the answer and the order and deal events it caused.
// An order gets its server order id its market's server-id delay after it was placed (at the latest when
// its placement is answered) and trades only from then on. Listeners are called from clock tasks without
// the broker's lock, so they may read the broker back. Reads and the test views may be called from any
// thread.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "hostsim/broker/BrokerAccount.h"
#include "hostsim/broker/BrokerEvents.h"
#include "hostsim/broker/BrokerOptions.h"
#include "hostsim/broker/BrokerRecords.h"
#include "hostsim/broker/OrderRules.h"
#include "hostsim/broker/PriceSource.h"
#include "hostsim/broker/TradePassword.h"
#include "hostsim/clock/SimClock.h"
#include "hostsim/market/StockUniverse.h"

namespace hostsim {

// What a request call gives back.
struct Submitted {
    bool accepted = false;
    int cookie = 0;                // of the later answer, when accepted
    int refusal = 0;               // the request-result code of a refusal (0: refused without a code)
    bool passwordMatched = false;  // unlock only
};

class Broker {
public:
    Broker(BrokerOptions options, SimClock& clock, const StockUniverse& universe,
           const BrokerPriceSource& prices);
    // Answers still due are dropped.
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Who hears answers and events; null: nobody (they are dropped). Any thread.
    void SetEvents(BrokerEvents* events);

    // Requests. The password texts are only read during the call.
    Submitted Unlock(const wchar_t* password, const wchar_t* passwordMD5);
    Submitted PlaceOrder(AccountKey account, int type, int side, const std::wstring& code, std::int64_t price,
                         std::int64_t qty);
    Submitted ChangeOrder(AccountKey account, std::int64_t orderId, std::int64_t price, std::int64_t qty);
    Submitted SetOrderStatus(AccountKey account, std::int64_t orderId, int statusOp);
    // Today's orders placed within the range: "hh:mm:ss" of today or "YYYY-MM-DD hh:mm:ss", market time;
    // an empty text or one that is neither is an open end.
    Submitted QueryOrders(AccountKey account, const std::wstring& startTime, const std::wstring& endTime);
    Submitted QueryDeals(AccountKey account);
    Submitted QueryAccount(AccountKey account);
    Submitted QueryPositions(AccountKey account);
    // Orders and deals of earlier days within the range of "YYYY-MM-DD" dates, both included; an empty text
    // is an open end, any other text is refused (BROKER_REFUSED_BAD_PARAM).
    Submitted QueryHistoryOrders(AccountKey account, const std::wstring& startDate,
                                 const std::wstring& endDate);
    Submitted QueryHistoryDeals(AccountKey account, const std::wstring& startDate,
                                const std::wstring& endDate);

    // What the host answers at once.
    std::int64_t ServerOrderId(AccountKey account, std::int64_t localId) const;  // 0 while not numbered
    std::optional<int> OrderStatus(AccountKey account, std::int64_t orderId) const;
    std::optional<BrokerOrder> Order(AccountKey account, std::int64_t orderId) const;
    std::optional<std::vector<BrokerDeal>> OrderDeals(AccountKey account, std::int64_t orderId) const;
    // The same reads without a copy: read gets the record (or each of at most room deals, in booking order)
    // while the broker's lock is held, so it must not call the broker. False or nullopt for an unknown
    // order; ReadOrderDeals gives the number of deals read.
    bool ReadOrder(AccountKey account, std::int64_t orderId,
                   const std::function<void(const BrokerOrder&)>& read) const;
    std::optional<std::size_t> OrderDealCount(AccountKey account, std::int64_t orderId) const;
    std::optional<std::size_t> ReadOrderDeals(AccountKey account, std::int64_t orderId, std::size_t room,
                                              const std::function<void(const BrokerDeal&)>& read) const;
    // The server order ids of today's numbered orders, in placement order.
    std::vector<std::int64_t> OrderIds(AccountKey account) const;
    std::int64_t ServerTime() const;  // seconds since 1970

    // The market moved: working orders are checked against its prices. On the clock's thread, with no lock
    // of the market held.
    void OnMarketMoved();

    // Views for tests.
    std::vector<BrokerOrder> Orders(AccountKey account) const;
    std::vector<BrokerDeal> Deals(AccountKey account) const;
    AccountFigures Figures(AccountKey account) const;
    std::vector<BrokerPosition> Positions(AccountKey account) const;
    std::vector<BrokerOrder> HistoryOrders(AccountKey account) const;
    std::vector<BrokerDeal> HistoryDeals(AccountKey account) const;
    // Empty unless the options keep them.
    std::vector<BrokerRequest> Requests() const;
    const BrokerOptions& Options() const { return m_options; }
    // Waits until condition (called without the broker's lock) holds, rechecking after every change of the
    // broker; false when the time ran out first.
    bool WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& condition) const;

private:
    // What the broker tells its listener once its lock is let go, in the order it was made: answers and
    // events as plain values (no call object each), the answers of queries as a call.
    struct UnlockAnswer {
        int cookie;
        int result;
        std::int64_t err;
    };
    struct PlaceAnswer {
        AccountKey account;
        int cookie;
        std::int64_t localId;
        std::int64_t err;
    };
    struct RequestAnswer {
        OrderRequestKind kind;
        AccountKey account;
        int cookie;
        std::int64_t orderId;
        std::int64_t err;
    };
    struct OrderUpdate {
        AccountKey account;
        BrokerOrder order;
    };
    struct DealUpdate {
        AccountKey account;
        BrokerDeal deal;
    };
    using QueryAnswer = std::function<void(BrokerEvents&)>;
    using Outgoing =
        std::variant<UnlockAnswer, PlaceAnswer, RequestAnswer, OrderUpdate, DealUpdate, QueryAnswer>;
    using Outbox = std::vector<Outgoing>;
    struct Delivery;

    // Small enough for the clock to keep its task in place.
    struct Placement {
        AccountKey account;
        int cookie = 0;
        int type = 0;
        int side = 0;
        const SimStock* stock = nullptr;  // of the universe, which outlives the broker
        std::int64_t price = 0;
        std::int64_t qty = 0;
        std::int64_t placedAtMs = 0;
    };
    struct OrderRequest {
        OrderRequestKind kind = OrderRequestKind::Change;
        OrderAction action = OrderAction::Change;
        AccountKey account;
        int cookie = 0;
        std::int64_t orderId = 0;
        std::int64_t price = 0;
        std::int64_t qty = 0;
        int decidedError = 0;     // the refusal decided at the call, else 0
        bool processing = false;  // the call put the order into processing
    };

    BrokerAccount* AccountLocked(AccountKey account);
    const BrokerAccount* AccountLocked(AccountKey account) const;
    std::int64_t NowSecondsLocked() const;

    // Logs the request and gives it a cookie unless the broker refuses everything; caller holds the lock.
    Submitted BeginLocked(BrokerRequest request);
    Submitted RefuseLocked(BrokerRequest request, int refusal);
    void KeepLocked(BrokerRequest request);
    // Runs task on the clock delayMs from now unless the broker is gone by then. The task is kept by value,
    // in place in the clock's task when it is small.
    template <typename Task>
    void Later(std::int64_t delayMs, Task task) {
        m_clock.After(delayMs, [alive = std::weak_ptr<int>(m_alive), task = std::move(task)]() mutable {
            if (alive.lock()) {
                task();
            }
        });
    }
    // Delivers out one answer delay from now (from inside a request call).
    void PostLocked(Outbox out);
    // Unlocks, wakes the waiters and tells the listener.
    void Commit(std::unique_lock<std::mutex>& guard, Outbox& out);
    // A request whose answer is read from the accounts one answer delay later; refusal, when not 0, refuses
    // it at the call.
    Submitted Answer(BrokerRequest request, int refusal, std::function<void(int cookie, Outbox&)> answer);
    // An answer of one value read from the account and handed to the listener's deliver.
    template <typename Value>
    Submitted AnswerWith(BrokerRequest request, int refusal,
                         std::function<Value(const BrokerAccount&)> collect,
                         void (BrokerEvents::*deliver)(AccountKey, int, const Value&));
    Submitted StartOrderRequestLocked(BrokerRequest request, OrderRequest order, bool wellFormed);

    void ProcessPlacement(const Placement& placement);
    // Numbers the market's queued orders that are due and sets the clock for the next one.
    void NumberDue(TradeMarket market);
    void ProcessOrderRequest(const OrderRequest& request);
    void NumberOrder(AccountKey account, std::int64_t localId);
    // Gives the entry its server order id, tells it and fills what the market's prices allow.
    void NumberLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out);
    int PlacementErrorLocked(const BrokerAccount& account, const Placement& placement,
                             const SimStock& stock) const;
    int ChangeErrorLocked(const BrokerAccount& account, const OrderEntry& entry, std::int64_t price,
                          std::int64_t qty) const;
    void ApplyLocked(BrokerAccount& account, OrderEntry& entry, const OrderRequest& request);
    void FillLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out);
    // The same at a quote already read; the entry is numbered and working.
    void FillAtLocked(BrokerAccount& account, OrderEntry& entry, const MarketQuote& quote, Outbox& out);
    // The account's orders that the market's prices fill now, into m_filling in placement order.
    void CollectFillingLocked(BrokerAccount& account);
    std::int64_t FillPriceLocked(const OrderEntry& entry, const MarketQuote& quote) const;
    void AddUpdateLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out);

    std::vector<BrokerOrder> TodayOrdersLocked(const BrokerAccount& account) const;
    // The account's entry of a known, numbered order; null otherwise. Caller holds the lock.
    const OrderEntry* FindOrderLocked(AccountKey account, std::int64_t orderId) const;

    TradePassword m_password;       // takes the password out of the options first
    const BrokerOptions m_options;  // without the password
    SimClock& m_clock;
    const StockUniverse& m_universe;
    const BrokerPriceSource& m_prices;
    std::shared_ptr<int> m_alive;  // tasks hold it weakly: a task of a destroyed broker does nothing

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::uint64_t m_version = 0;
    std::atomic<BrokerEvents*> m_events{nullptr};
    std::map<AccountKey, BrokerAccount> m_accounts;
    std::int64_t m_lastLocalId = 0;
    int m_lastCookie = 0;
    std::vector<BrokerRequest> m_requests;
    // The texts of a stock's orders, kept once per stock.
    struct StockTexts {
        SharedText code;
        SharedText name;
    };
    const StockTexts& TextsOfLocked(const SimStock& stock);
    std::unordered_map<const SimStock*, StockTexts> m_stockTexts;
    struct Filling {
        std::size_t index;
        MarketQuote quote;
    };
    std::vector<Filling> m_filling;  // kept for its room; only OnMarketMoved uses it
    // Placed orders waiting for their server ids, by due time, one queue per market. Every placement of a
    // market waits the same time and placements are processed in the order they came, so a queue only
    // grows at its end and one clock task for its first order does instead of one task per order in the
    // clock's heap.
    struct Numbering {
        AccountKey account;
        std::int64_t localId = 0;
        std::int64_t dueMs = 0;
    };
    struct NumberingQueue {
        std::deque<Numbering> due;
        bool armed = false;  // a clock task for the queue's first order is set
    };
    NumberingQueue& NumberingOfLocked(TradeMarket market);
    std::array<NumberingQueue, 2> m_numbering;  // HK, US
};

}  // namespace hostsim
