/*
 * Gives a test its own broker, clock, stocks and quotes, so the test decides when time passes and
 * what the prices are. A test acts by calling the broker, advancing the clock, or setting a quote
 * and then calling OnMarketMoved. What the broker reports comes back through the listener, which
 * flattens each callback into one Heard entry in order of arrival. The listener and the broker
 * point at each other, so the fixture ties them once both exist and unties them before it destroys
 * the broker.
 */
#pragma once
// A broker on a hand-stepped clock with prices a test sets, and a listener that keeps everything the broker
// tells it, for the broker's own tests.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/broker/Broker.h"
#include "hostsim/broker/BrokerCodes.h"
#include "hostsim/clock/ManualClock.h"
#include "hostsim/market/StockUniverse.h"

namespace brokertest {

using namespace hostsim;

// One shape for every kind of callback. Only the fields that belong to the kind are filled and the
// others keep their defaults, so look at what before reading a payload.
struct Heard {
    std::string what;  // "unlock", "place", "change", "status", "order", "deal", "orders", ...
    AccountKey account;
    int cookie = 0;
    int result = 0;
    std::int64_t id = 0;  // local id of a placement, order id of a change or status answer
    std::int64_t err = 0;
    std::int64_t orderIdAtAnswer = 0;  // of a placement: its server order id as the broker read it then
    BrokerOrder order;
    BrokerDeal deal;
    std::vector<BrokerOrder> orders;
    std::vector<BrokerDeal> deals;
    std::vector<BrokerPosition> positions;
    AccountFigures figures;
};

class Listener : public BrokerEvents {
public:
    // An unlock belongs to no account and has no id, so the entry carries a default AccountKey and
    // id 0.
    void OnUnlockAnswer(int cookie, int result, std::int64_t err) override {
        Answer("unlock", {}, cookie, result, 0, err);
    }
    void OnPlaceAnswer(AccountKey account, int cookie, int svrResult, std::int64_t localId,
                       std::int64_t err) override {
        Answer("place", account, cookie, svrResult, localId, err);
        // The entry that Answer has just appended is still the last one, so back() is this
        // placement's. The broker is asked inside the callback because a later read could already
        // see a server id that was not there when the answer came.
        if (broker != nullptr) {
            heard.back().orderIdAtAnswer = broker->ServerOrderId(account, localId);
        }
    }
    void OnOrderRequestAnswer(OrderRequestKind kind, AccountKey account, int cookie, int svrResult,
                              std::int64_t orderId, std::int64_t err) override {
        // Any kind other than Change is recorded as "status".
        Answer(kind == OrderRequestKind::Change ? "change" : "status", account, cookie, svrResult, orderId,
               err);
    }
    void OnOrderUpdate(AccountKey account, const BrokerOrder& order) override {
        Add("order", account).order = order;
    }
    void OnDealUpdate(AccountKey account, const BrokerDeal& deal) override {
        Add("deal", account).deal = deal;
    }
    void OnOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) override {
        Add("orders", account, cookie).orders = orders;
    }
    void OnDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) override {
        Add("deals", account, cookie).deals = deals;
    }
    void OnAccountFigures(AccountKey account, int cookie, const AccountFigures& figures) override {
        Add("account", account, cookie).figures = figures;
    }
    void OnPositionList(AccountKey account, int cookie,
                        const std::vector<BrokerPosition>& positions) override {
        Add("positions", account, cookie).positions = positions;
    }
    void OnHisOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) override {
        Add("his-orders", account, cookie).orders = orders;
    }
    void OnHisDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) override {
        Add("his-deals", account, cookie).deals = deals;
    }

    std::vector<Heard> heard;
    const Broker* broker = nullptr;  // read back at each placement's answer, as the host does
    // The kinds heard, in order, for compact expectations.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Heard& one : heard) {
            kinds.push_back(one.what);
        }
        return kinds;
    }
    // Returns copies, so a result stays usable after heard grows or is cleared.
    std::vector<Heard> Of(const std::string& what) const {
        std::vector<Heard> found;
        for (const Heard& one : heard) {
            if (one.what == what) {
                found.push_back(one);
            }
        }
        return found;
    }

private:
    // The reference is good only until the next entry is appended, since the vector may then
    // reallocate. Callers fill their payload through it at once and do not keep it.
    Heard& Add(const char* what, AccountKey account, int cookie = 0) {
        Heard& one = heard.emplace_back();
        one.what = what;
        one.account = account;
        one.cookie = cookie;
        return one;
    }
    void Answer(const char* what, AccountKey account, int cookie, int result, std::int64_t id,
                std::int64_t err) {
        Heard& one = Add(what, account, cookie);
        one.result = result;
        one.id = id;
        one.err = err;
    }
};

// Quotes set by the test; stocks it has not set fall back to the universe.
class TestMarket : public BrokerPriceSource {
public:
    // Replaces an earlier quote of the same stock and derives the third value as the midpoint, so
    // 350000 and 350200 give 350100. The broker is not told: a test calls OnMarketMoved after its
    // changes. A price of 0 is stored like any other, so the stock still counts as quoted and does
    // not fall back.
    void Set(int market, const std::wstring& code, std::int64_t bid, std::int64_t ask) {
        m_quotes[{market, code}] = MarketQuote{bid, ask, (bid + ask) / 2};
    }
    std::optional<MarketQuote> QuoteOf(int market, const std::wstring& code) const override {
        auto found = m_quotes.find({market, code});
        if (found == m_quotes.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<std::pair<int, std::wstring>, MarketQuote> m_quotes;
};

// 00700 (lot 100, step 200 around 350.000) quoted 350.000 / 350.200; QLTX (lot 1, step 0.010) 120.350 /
// 120.360.
inline constexpr std::int64_t kBid = 350000;
// Prices are whole thousandths, so 350200 is 350.200 and the 0.200 step is 200.
inline constexpr std::int64_t kAsk = 350200;
inline constexpr std::int64_t kUsBid = 120350;
inline constexpr std::int64_t kUsAsk = 120360;

struct BrokerFixture {
    static constexpr std::int64_t kStartUnixMs = 1700000000000;

    explicit BrokerFixture(BrokerOptions options = {}) : prices(universe, &market) {
        // A start of 0 counts as not set, so a test that wants its own start must pass another
        // value.
        if (options.startUnixMs == 0) {
            options.startUnixMs = kStartUnixMs;
        }
        // Both quotes are in place before the broker is built, and the listener is attached before
        // a test can place an order.
        market.Set(1, L"00700", kBid, kAsk);
        market.Set(2, L"QLTX", kUsBid, kUsAsk);
        broker = std::make_unique<Broker>(options, clock, universe, prices);
        broker->SetEvents(&listener);
        listener.broker = broker.get();
    }
    ~BrokerFixture() {
        // Cleared first, so that a callback during the broker's destruction would not read back
        // from it.
        listener.broker = nullptr;
        broker.reset();
    }

    // Picks the stock from the account's market. The returned Submitted tells only whether the
    // request was taken; a refusal such as too little buying power arrives later as a "place"
    // answer.
    Submitted Buy(std::int64_t price, std::int64_t qty, AccountKey account = kHKRealAccount) {
        return broker->PlaceOrder(account, BROKER_TYPE_LIMIT, BROKER_SIDE_BUY,
                                  account.market == TradeMarket::HK ? L"00700" : L"QLTX", price, qty);
    }
    Submitted Sell(const std::wstring& code, std::int64_t price, std::int64_t qty,
                   AccountKey account = kHKRealAccount) {
        return broker->PlaceOrder(account, BROKER_TYPE_LIMIT, BROKER_SIDE_SELL, code, price, qty);
    }
    // Long enough for answers and server order ids.
    void Settle() { clock.Advance(1000); }
    // Needs at least one order on the account, since back() of an empty list is undefined. A
    // refused placement counts too, as it stays listed as failed.
    BrokerOrder Last(AccountKey account = kHKRealAccount) const { return broker->Orders(account).back(); }

    // The order of the members matters: prices is built from universe and market, so both come
    // before it, and broker comes last because it uses the others.
    ManualClock clock;
    StockUniverse universe{1};
    TestMarket market;
    FallbackPrices prices;
    Listener listener;
    std::unique_ptr<Broker> broker;
};

}  // namespace brokertest
