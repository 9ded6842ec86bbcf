/*
 * Simulates the broker's server: a request is checked and given a cookie in the call itself, and
 * its answer follows in a task run answerMs later. Those tasks work on the accounts under m_lock,
 * gather the resulting events in an Outbox and end in Commit, which gives up the lock before it
 * delivers them. Methods ending in Locked expect the caller to hold m_lock. An order goes from
 * ProcessPlacement, which books it under a local id, to numbering, which gives it the server id,
 * and then to the fills, which are tried again when the market moves or a request on the order
 * succeeds.
 */
#include "hostsim/broker/Broker.h"

#include <algorithm>
#include <array>
#include <span>

#include "hostsim/broker/AccountSeed.h"
#include "hostsim/broker/BrokerCodes.h"
#include "hostsim/broker/QueryRange.h"

namespace hostsim {

namespace {

constexpr int kAnswerAccepted = 0;
constexpr int kAnswerFailed = -1;
constexpr int kUnlockFailed = -1;
// An answer, an update or two and a deal: room for them at once.
constexpr std::size_t kUsualEvents = 4;

struct AccountPlan {
    AccountKey key;
    std::int64_t orderIdBase;  // server order ids count on from here
    std::int64_t dealIdBase;
};

// Each account numbers its orders and deals in a range of its own, far from the local ids (1, 2, ...).
constexpr std::array<AccountPlan, 3> kAccountPlans = {{
    {kHKRealAccount, 81'000'000'000, 91'000'000'000},
    {kHKSimulatedAccount, 82'000'000'000, 92'000'000'000},
    {kUSRealAccount, 83'000'000'000, 93'000'000'000},
}};

// The options with the start on the wall clock filled in.
BrokerOptions Started(BrokerOptions options, const SimClock& clock) {
    // A zero start means now. The clock's reading is taken off, so that start plus clock gives the
    // wall time: at wall time 1700000005000 with the clock at 5000 the start is 1700000000000. A
    // start given in the options is kept, which makes a run repeatable.
    if (options.startUnixMs == 0) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        options.startUnixMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count() - clock.NowMs();
    }
    return options;
}

int SvrResultOf(std::int64_t err) {
    return err == BROKER_OK ? kAnswerAccepted : kAnswerFailed;
}

}  // namespace

Broker::Broker(BrokerOptions options, SimClock& clock, const StockUniverse& universe,
               const BrokerPriceSource& prices)
    : m_password(options.password),
      m_options(Started(options, clock)),
      m_clock(clock),
      m_universe(universe),
      m_prices(prices),
      m_alive(std::make_shared<int>(0)) {
    std::int64_t start = m_options.startUnixMs / 1000;
    // The place in kAccountPlans is the index SeededAccount draws with, so reordering the plans
    // changes the accounts' starts. Prices are asked here already, so the source must be able to
    // answer during construction.
    for (std::size_t i = 0; i < kAccountPlans.size(); ++i) {
        const AccountPlan& plan = kAccountPlans[i];
        m_accounts.emplace(plan.key, SeededAccount(plan.key, static_cast<int>(i), universe, prices,
                                                   m_options.seed, start, plan.orderIdBase, plan.dealIdBase));
    }
}

Broker::~Broker() {
    m_alive.reset();
}

void Broker::SetEvents(BrokerEvents* events) {
    // Commit reads this pointer without m_lock. A thread that has already read the old value goes
    // on using it after this returns, so the old receiver must outlive that delivery. With null
    // the events are dropped.
    m_events.store(events);
}

BrokerAccount* Broker::AccountLocked(AccountKey account) {
    // Null for an account outside kAccountPlans. The result may be used only while the lock is
    // held.
    auto found = m_accounts.find(account);
    return found == m_accounts.end() ? nullptr : &found->second;
}

const BrokerAccount* Broker::AccountLocked(AccountKey account) const {
    auto found = m_accounts.find(account);
    return found == m_accounts.end() ? nullptr : &found->second;
}

std::int64_t Broker::NowSecondsLocked() const {
    return (m_options.startUnixMs + m_clock.NowMs()) / 1000;
}

std::int64_t Broker::ServerTime() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return NowSecondsLocked();
}

// ---- plumbing -------------------------------------------------------------------------------------------

void Broker::PostLocked(Outbox out) {
    // The Outbox was filled when the request was made; the task only delivers it. It takes the
    // lock because Commit expects a locked guard.
    Later(m_options.answerMs, [this, out = std::move(out)]() mutable {
        std::unique_lock<std::mutex> guard(m_lock);
        Commit(guard, out);
    });
}

// One overload per kind of event in an Outbox, so a new kind without one does not compile. A
// QueryAnswer is itself a function and is called with the receiver.
struct Broker::Delivery {
    BrokerEvents& events;

    void operator()(const UnlockAnswer& a) const { events.OnUnlockAnswer(a.cookie, a.result, a.err); }
    void operator()(const PlaceAnswer& a) const {
        events.OnPlaceAnswer(a.account, a.cookie, SvrResultOf(a.err), a.localId, a.err);
    }
    void operator()(const RequestAnswer& a) const {
        events.OnOrderRequestAnswer(a.kind, a.account, a.cookie, SvrResultOf(a.err), a.orderId, a.err);
    }
    void operator()(const OrderUpdate& e) const { events.OnOrderUpdate(e.account, e.order); }
    void operator()(const DealUpdate& e) const { events.OnDealUpdate(e.account, e.deal); }
    void operator()(const QueryAnswer& answer) const { answer(events); }
};

void Broker::Commit(std::unique_lock<std::mutex>& guard, Outbox& out) {
    // Raised under the lock for WaitUntil. The guard comes in locked and goes back unlocked, so
    // after Commit a caller may not touch accounts or entries. Because the lock is free during
    // delivery, a receiver can call the broker again from within an event without a deadlock.
    ++m_version;
    guard.unlock();
    m_changed.notify_all();
    if (BrokerEvents* events = m_events.load()) {
        for (const Outgoing& one : out) {
            std::visit(Delivery{*events}, one);
        }
    }
}

void Broker::KeepLocked(BrokerRequest request) {
    // Kept only when asked for, as the list just grows. The version goes up either way, so that a
    // waiting condition is tested again.
    if (m_options.keepRequests) {
        m_requests.push_back(std::move(request));
    }
    ++m_version;
    m_changed.notify_all();
}

Submitted Broker::RefuseLocked(BrokerRequest request, int refusal) {
    // A refused request gets no cookie and starts no task, so nothing is answered later; the
    // reason is in the returned value.
    request.refused = true;
    request.refusal = refusal;
    Submitted submitted;
    submitted.refusal = refusal;
    submitted.passwordMatched = request.passwordMatched;
    KeepLocked(std::move(request));
    return submitted;
}

Submitted Broker::BeginLocked(BrokerRequest request) {
    // Refuse mode ends before a cookie is used up. In Silent mode the request is accepted as
    // usual, and it is the callers that schedule no answer.
    if (m_options.answers == AnswerMode::Refuse) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_NO_CODE);
    }
    // Cookies run from 1 to the largest int and then start at 1 again, so an accepted request
    // never has cookie 0.
    m_lastCookie = m_lastCookie == std::numeric_limits<int>::max() ? 1 : m_lastCookie + 1;
    request.cookie = m_lastCookie;
    Submitted submitted;
    submitted.accepted = true;
    submitted.cookie = request.cookie;
    submitted.passwordMatched = request.passwordMatched;
    KeepLocked(std::move(request));
    return submitted;
}

// ---- unlock ---------------------------------------------------------------------------------------------

Submitted Broker::Unlock(const wchar_t* password, const wchar_t* passwordMD5) {
    BrokerRequest request;
    request.kind = BrokerRequestKind::Unlock;
    // Compared before the lock is taken, so this does not hold up other threads. A wrong password
    // is still accepted here and fails only in the answer.
    request.passwordMatched = m_password.Matches(password, passwordMD5);
    bool matched = request.passwordMatched;
    std::lock_guard<std::mutex> guard(m_lock);
    Submitted submitted = BeginLocked(std::move(request));
    if (submitted.accepted && m_options.answers != AnswerMode::Silent) {
        int result = matched ? m_options.unlockResult : kUnlockFailed;
        std::int64_t err = matched ? BROKER_OK : BROKER_ERR_WRONG_PASSWORD;
        int cookie = submitted.cookie;
        PostLocked({UnlockAnswer{cookie, result, err}});
    }
    return submitted;
}

// ---- placement ------------------------------------------------------------------------------------------

Submitted Broker::PlaceOrder(AccountKey account, int type, int side, const std::wstring& code,
                             std::int64_t price, std::int64_t qty) {
    BrokerRequest request;
    request.kind = BrokerRequestKind::PlaceOrder;
    request.account = account;
    request.type = type;
    request.side = side;
    if (m_options.keepRequests) {
        request.code = code;
    }
    request.price = price;
    request.qty = qty;
    std::lock_guard<std::mutex> guard(m_lock);
    // Checked before the parameters, so that Refuse mode gives the same reason for a good and a
    // bad order. BeginLocked can then no longer refuse below.
    if (m_options.answers == AnswerMode::Refuse) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_NO_CODE);
    }
    const BrokerAccount* booked = AccountLocked(account);
    // Only this and an unknown code are refused in the call. A wrong price, lot size or order type
    // becomes a failed order with its error in the answer.
    if (booked == nullptr || qty <= 0) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_BAD_PARAM);
    }
    const SimStock* stock = m_universe.FindByCode(booked->MarketNumber(), code);
    if (stock == nullptr) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_UNKNOWN_CODE);
    }
    Submitted submitted = BeginLocked(std::move(request));
    if (m_options.answers != AnswerMode::Silent) {
        // The time of the call goes along, since the server-id delay counts from it and not from
        // the answer.
        Placement placement{account, submitted.cookie, type, side, stock, price, qty, m_clock.NowMs()};
        Later(m_options.answerMs, [this, placement] { ProcessPlacement(placement); });
    }
    return submitted;
}

int Broker::PlacementErrorLocked(const BrokerAccount& account, const Placement& placement,
                                 const SimStock& stock) const {
    // The first error found is the one reported: type, side, price and quantity, then cash or
    // position. This runs when the order is processed, so buys processed earlier already hold
    // their cash: of two sent together that the cash covers only once, the second fails.
    if (m_options.rejectOrders) {
        return BROKER_ERR_REJECTED;
    }
    if (placement.type != BROKER_TYPE_LIMIT) {
        return BROKER_ERR_ORDER_TYPE;
    }
    if (placement.side != BROKER_SIDE_BUY && placement.side != BROKER_SIDE_SELL) {
        return BROKER_ERR_ORDER_SIDE;
    }
    if (int error =
            PriceQtyError(m_universe.Ladder(), stock.market, stock.lotSize, placement.price, placement.qty)) {
        return error;
    }
    if (placement.side == BROKER_SIDE_BUY) {
        // The 0 is the cash this order already holds, none as it is new; ChangeErrorLocked passes
        // the held amount instead.
        return account.CanPay(placement.price, placement.qty, 0) ? BROKER_OK : BROKER_ERR_NO_BUYING_POWER;
    }
    return placement.qty > account.SellableQty(stock.code) ? BROKER_ERR_NO_POSITION : BROKER_OK;
}

const Broker::StockTexts& Broker::TextsOfLocked(const SimStock& stock) {
    // The shared texts are made at a stock's first order and reused. The key is the stock's
    // address, so the universe must keep its stocks in place.
    auto found = m_stockTexts.find(&stock);
    if (found == m_stockTexts.end()) {
        found =
            m_stockTexts.emplace(&stock, StockTexts{SharedText::Of(stock.code), SharedText::Of(stock.name)})
                .first;
    }
    return found->second;
}

void Broker::ProcessPlacement(const Placement& placement) {
    std::unique_lock<std::mutex> guard(m_lock);
    BrokerAccount& account = *AccountLocked(placement.account);
    const SimStock& stock = *placement.stock;
    OrderEntry entry;
    BrokerOrder& order = entry.record;
    // One count for the accounts together, used up by failed orders too.
    order.localId = ++m_lastLocalId;
    order.type = placement.type;
    order.side = placement.side;
    const StockTexts& texts = TextsOfLocked(stock);
    order.code = texts.code;
    order.name = texts.name;
    order.price = placement.price;
    order.qty = placement.qty;
    order.submittedTime = NowSecondsLocked();
    order.updatedTime = order.submittedTime;
    // An order with an error is booked all the same, with status failed, so that it has a local id
    // to answer with and shows in the lists.
    order.errCode = PlacementErrorLocked(account, placement, stock);
    order.status = order.errCode == BROKER_OK ? BROKER_STATUS_WAITING : BROKER_STATUS_FAILED;
    entry.lotSize = stock.lotSize;
    OrderEntry& placed = account.AddOrder(std::move(entry));
    // placed is used from here on, as entry has been moved into the account. Only a waiting buy
    // holds cash; a failed one must not reduce what later orders can pay.
    if (placed.record.status == BROKER_STATUS_WAITING && placed.record.side == BROKER_SIDE_BUY) {
        account.HoldRest(placed);
    }

    Outbox out;
    out.reserve(kUsualEvents);
    AccountKey key = placement.account;
    std::int64_t localId = placed.record.localId;
    out.push_back(PlaceAnswer{key, placement.cookie, localId, placed.record.errCode});
    // With a placement at 1000, an answer delay of 100 and a server-id delay of 300, the id is due
    // at 1300, which is 200 from now, at 1100. A delay no longer than the answer's gives 0 or
    // less, and the id then comes with the answer.
    const std::int64_t numberedAtMs = placement.placedAtMs + m_options.ServerIdMsOf(key.market);
    const std::int64_t untilNumbered = numberedAtMs - m_clock.NowMs();
    NumberingQueue& queue = NumberingOfLocked(key.market);
    bool arm = false;
    bool alone = false;
    if (untilNumbered <= 0) {
        // Due by now: the order has its server id before its answer is delivered.
        NumberLocked(account, placed, out);
    } else if (queue.due.empty() || queue.due.back().dueMs <= numberedAtMs) {
        // The queue stays sorted by due time, so one timer for its front serves the whole market.
        // It is started only when none is running.
        queue.due.push_back({key, localId, numberedAtMs});
        arm = !queue.armed;
        queue.armed = true;
    } else {
        // Due before the queue's last entry, for instance 1400 after 1500: adding it at the end
        // would break the order, so it gets a timer of its own.
        alone = true;
    }
    Commit(guard, out);
    // Set after Commit has delivered the answer, so that a timer started here cannot report the
    // server id before it. key and localId are copies, as placed may not be used once the lock is
    // gone.
    if (alone) {
        Later(untilNumbered, [this, key, localId] { NumberOrder(key, localId); });
    } else if (arm) {
        Later(untilNumbered, [this, market = key.market] { NumberDue(market); });
    }
}

Broker::NumberingQueue& Broker::NumberingOfLocked(TradeMarket market) {
    return m_numbering[market == TradeMarket::HK ? 0 : 1];
}

void Broker::NumberDue(TradeMarket market) {
    // Works off the front of the queue until it is empty or the next entry lies ahead. With
    // entries due at 1300, 1300 and 1450 and the clock at 1300, it numbers two and sets a timer
    // for 150.
    const std::int64_t now = m_clock.NowMs();
    for (;;) {
        Numbering next;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            NumberingQueue& queue = NumberingOfLocked(market);
            // Disarmed under the same lock that ProcessPlacement adds under, so a new entry either
            // finds this run still going or starts a timer itself.
            if (queue.due.empty()) {
                queue.armed = false;
                return;
            }
            if (queue.due.front().dueMs > now) {
                Later(queue.due.front().dueMs - now, [this, market] { NumberDue(market); });
                return;
            }
            next = queue.due.front();
            queue.due.pop_front();
        }
        // Called with the lock released, as NumberOrder takes it itself and delivers events.
        NumberOrder(next.account, next.localId);
    }
}

void Broker::NumberOrder(AccountKey key, std::int64_t localId) {
    std::unique_lock<std::mutex> guard(m_lock);
    BrokerAccount& account = *AccountLocked(key);
    OrderEntry* entry = account.FindLocal(localId);
    Outbox out;
    out.reserve(kUsualEvents);
    if (entry != nullptr) {
        NumberLocked(account, *entry, out);
    }
    Commit(guard, out);
}

void Broker::NumberLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out) {
    // An order keeps the first id it got; a second call does nothing. Orders that failed at
    // placement are numbered as well.
    if (entry.record.orderId != 0) {
        return;
    }
    account.SetOrderId(entry, account.NextOrderId());
    // The update with the new id goes out before any fill, so a receiver knows the id when the
    // first deal comes.
    AddUpdateLocked(account, entry, out);
    FillLocked(account, entry, out);
}

// ---- fills ----------------------------------------------------------------------------------------------

void Broker::AddUpdateLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out) {
    entry.record.updatedTime = NowSecondsLocked();
    out.push_back(OrderUpdate{account.Key(), entry.record});
}

// 0 when the order does not fill at these prices. A fill is never worse than the order's own price.
std::int64_t Broker::FillPriceLocked(const OrderEntry& entry, const MarketQuote& quote) const {
    const BrokerOrder& order = entry.record;
    bool buy = order.side == BROKER_SIDE_BUY;
    // A buy trades against the ask, a sell against the bid, and 0 counts as no price on that side.
    // A buy at 100 with the ask at 98 fills at 98; with the ask at 101 it does not fill, or fills
    // at its own 100 in FillMode::All.
    std::int64_t opposite = buy ? quote.ask : quote.bid;
    bool crosses = opposite > 0 && (buy ? opposite <= order.price : opposite >= order.price);
    if (crosses) {
        return opposite;
    }
    return m_options.fill == FillMode::All ? order.price : 0;
}

void Broker::FillLocked(BrokerAccount& account, OrderEntry& entry, Outbox& out) {
    BrokerOrder& order = entry.record;
    // An order without a server id does not fill. Without a quote nothing fills either, even in
    // FillMode::All.
    if (m_options.fill == FillMode::None || order.orderId == 0 || !IsWorkingStatus(order.status)) {
        return;
    }
    if (std::optional<MarketQuote> quote = m_prices.QuoteOf(account.MarketNumber(), order.code)) {
        FillAtLocked(account, entry, *quote, out);
    }
}

void Broker::FillAtLocked(BrokerAccount& account, OrderEntry& entry, const MarketQuote& quote, Outbox& out) {
    BrokerOrder& order = entry.record;
    AccountKey key = account.Key();
    // Crossing orders take one slice per look at the market; with --fill all the whole order fills now.
    do {
        std::int64_t price = FillPriceLocked(entry, quote);
        std::int64_t rest = order.qty - order.dealtQty;
        // Under FillMode::All the loop ends here: 1000 shares in slices of 400 make deals of 400,
        // 400 and 200, and the fourth pass finds no rest.
        if (price <= 0 || rest <= 0) {
            return;
        }
        std::int64_t qty = std::min(rest, FillSliceOf(entry.lotSize));
        std::int64_t time = NowSecondsLocked();
        // BookDeal has to raise dealtQty, as the status below and the end of the loop depend on
        // it; order refers to the same record as entry.
        BrokerDeal deal = account.BookDeal(entry, price, qty, time);
        account.SetStatus(entry,
                          order.dealtQty == order.qty ? BROKER_STATUS_FILLED : BROKER_STATUS_PART_FILLED);
        // A buy filled below its own price has used less than was held, and the remainder must
        // become free again.
        if (order.status == BROKER_STATUS_FILLED) {
            account.ReleaseCash(entry);
        }
        AddUpdateLocked(account, entry, out);
        out.push_back(DealUpdate{key, deal});
    } while (m_options.fill == FillMode::All);
}

void Broker::CollectFillingLocked(BrokerAccount& account) {
    // Only gathers indexes and quotes; the fills follow in OnMarketMoved, since they may change
    // the books walked here. m_filling is a member, so its memory is reused from move to move.
    m_filling.clear();
    bool all = m_options.fill == FillMode::All;
    for (const auto& [code, book] : account.Books()) {
        if (book.buys.empty() && book.sells.empty()) {
            continue;
        }
        std::optional<MarketQuote> quote = m_prices.QuoteOf(account.MarketNumber(), code);
        if (!quote) {
            continue;
        }
        // A buy crosses from the highest price down to the ask, a sell from the lowest up to the bid.
        for (auto buy = book.buys.rbegin(); buy != book.buys.rend(); ++buy) {
            // Stops at the first price that cannot cross, as the ones after it are lower still:
            // with the ask at 100 and buys at 103, 101 and 99 the first two are taken.
            // FillMode::All takes the whole book.
            if (!all && (quote->ask <= 0 || buy->first < quote->ask)) {
                break;
            }
            for (std::size_t index : buy->second) {
                m_filling.push_back({index, *quote});
            }
        }
        for (const auto& [price, places] : book.sells) {
            // The mirror case: with the bid at 100, sells at 98 and 100 are taken and one at 102
            // ends the walk.
            if (!all && (quote->bid <= 0 || price > quote->bid)) {
                break;
            }
            for (std::size_t index : places) {
                m_filling.push_back({index, *quote});
            }
        }
    }
    // Fills go in placement order, as deal ids and events did before the books.
    std::sort(m_filling.begin(), m_filling.end(),
              [](const Filling& a, const Filling& b) { return a.index < b.index; });
}

void Broker::OnMarketMoved() {
    if (m_options.fill == FillMode::None) {
        return;
    }
    std::unique_lock<std::mutex> guard(m_lock);
    Outbox out;
    for (auto& [key, account] : m_accounts) {
        CollectFillingLocked(account);
        for (const Filling& filling : m_filling) {
            // Uses the quote seen while gathering, so the orders of one code meet the same price
            // within a move.
            FillAtLocked(account, account.OrderAt(filling.index), filling.quote, out);
        }
    }
    // Without fills Commit is skipped, so an idle market does not wake the waiting threads at each
    // move.
    if (out.empty()) {
        return;
    }
    Commit(guard, out);
}

// ---- change and status ----------------------------------------------------------------------------------

Submitted Broker::ChangeOrder(AccountKey account, std::int64_t orderId, std::int64_t price,
                              std::int64_t qty) {
    BrokerRequest request;
    request.kind = BrokerRequestKind::ChangeOrder;
    request.account = account;
    request.orderId = orderId;
    request.price = price;
    request.qty = qty;
    OrderRequest order;
    order.kind = OrderRequestKind::Change;
    order.action = OrderAction::Change;
    order.account = account;
    order.orderId = orderId;
    order.price = price;
    order.qty = qty;
    std::lock_guard<std::mutex> guard(m_lock);
    // qty is the order's new total, dealt part included. Here it only has to be above 0;
    // ChangeErrorLocked checks the rest when the request is processed.
    return StartOrderRequestLocked(std::move(request), order, qty > 0);
}

Submitted Broker::SetOrderStatus(AccountKey account, std::int64_t orderId, int statusOp) {
    BrokerRequest request;
    request.kind = BrokerRequestKind::SetOrderStatus;
    request.account = account;
    request.orderId = orderId;
    request.statusOp = statusOp;
    OrderRequest order;
    order.kind = OrderRequestKind::SetStatus;
    order.account = account;
    order.orderId = orderId;
    // The US service knows only the cancel.
    bool known = ActionOfStatusOp(statusOp, order.action) &&
                 (account.market == TradeMarket::HK || order.action == OrderAction::Cancel);
    std::lock_guard<std::mutex> guard(m_lock);
    return StartOrderRequestLocked(std::move(request), order, known);
}

Submitted Broker::StartOrderRequestLocked(BrokerRequest request, OrderRequest order, bool wellFormed) {
    if (m_options.answers == AnswerMode::Refuse) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_NO_CODE);
    }
    BrokerAccount* account = AccountLocked(order.account);
    OrderEntry* entry = account == nullptr ? nullptr : account->FindOrder(order.orderId);
    if (!wellFormed || entry == nullptr) {
        return RefuseLocked(std::move(request), BROKER_REFUSED_BAD_PARAM);
    }
    Submitted submitted = BeginLocked(std::move(request));
    // Silent leaves the order's status alone, as no later task would take it out of processing
    // again.
    if (m_options.answers == AnswerMode::Silent) {
        return submitted;
    }
    order.cookie = submitted.cookie;
    // What the order's status refuses is refused in the answer; otherwise the order is in processing
    // until then, and a second request meanwhile is refused.
    order.decidedError = ActionError(order.action, entry->record.status);
    if (order.decidedError == BROKER_OK) {
        // Saved before it is overwritten; ProcessOrderRequest puts it back before it decides.
        entry->resumeStatus = entry->record.status;
        account->SetStatus(*entry, BROKER_STATUS_PROCESSING);
        order.processing = true;
        Outbox out;
        AddUpdateLocked(*account, *entry, out);
        // Posted ahead of the task below with the same delay, so that the processing update is due
        // no later than the answer.
        PostLocked(std::move(out));
    }
    Later(m_options.answerMs, [this, order] { ProcessOrderRequest(order); });
    return submitted;
}

int Broker::ChangeErrorLocked(const BrokerAccount& account, const OrderEntry& entry, std::int64_t price,
                              std::int64_t qty) const {
    const BrokerOrder& order = entry.record;
    if (int error = PriceQtyError(m_universe.Ladder(), account.MarketNumber(), entry.lotSize, price, qty)) {
        return error;
    }
    // The new total must leave something to deal: with 400 dealt, a change to 400 is refused.
    if (qty <= order.dealtQty) {
        return BROKER_ERR_QTY_BELOW_DEALT;
    }
    if (order.side == BROKER_SIDE_BUY) {
        // Only the part not dealt yet needs cash, and what the order already holds is passed
        // along: a change to 1500 with 400 dealt is checked for 1100.
        return account.CanPay(price, qty - order.dealtQty, entry.frozen) ? BROKER_OK
                                                                         : BROKER_ERR_NO_BUYING_POWER;
    }
    // A sell needs free shares only for the increase: 500 when going from 1000 to 1500, and less
    // than 0 for a reduction.
    return qty - order.qty > account.SellableQty(order.code) ? BROKER_ERR_NO_POSITION : BROKER_OK;
}

void Broker::ApplyLocked(BrokerAccount& account, OrderEntry& entry, const OrderRequest& request) {
    BrokerOrder& order = entry.record;
    switch (request.action) {
        case OrderAction::Change:
            // The new price and quantity go in first, as HoldRest works from the entry. Disabling
            // and enabling leave held cash as it is.
            account.SetPriceQty(entry, request.price, request.qty);
            if (order.side == BROKER_SIDE_BUY) {
                account.HoldRest(entry);
            }
            break;
        case OrderAction::Cancel:
        case OrderAction::Delete:
            account.ReleaseCash(entry);
            break;
        case OrderAction::Disable:
        case OrderAction::Enable:
            break;
    }
    account.SetStatus(entry, StatusAfter(request.action, order));
}

void Broker::ProcessOrderRequest(const OrderRequest& request) {
    std::unique_lock<std::mutex> guard(m_lock);
    BrokerAccount& account = *AccountLocked(request.account);
    OrderEntry& entry = *account.FindOrder(request.orderId);  // orders are never removed
    BrokerOrder& order = entry.record;
    bool changed = false;
    if (request.processing) {
        // Taken out of processing before the checks, which need the real status; a refused request
        // thereby gives the order its earlier status back. changed makes sure that this is
        // reported in an update.
        account.SetStatus(entry, entry.resumeStatus);
        changed = true;
    }
    int err = request.decidedError;
    if (err == BROKER_OK) {
        // Decided again, as the order may have changed since the request was made.
        err = ActionError(request.action, order.status);
    }
    if (err == BROKER_OK && request.action == OrderAction::Change) {
        err = ChangeErrorLocked(account, entry, request.price, request.qty);
    }
    if (err == BROKER_OK) {
        ApplyLocked(account, entry, request);
        changed = true;
    }
    Outbox out;
    out.reserve(kUsualEvents);
    out.push_back(RequestAnswer{request.kind, request.account, request.cookie, request.orderId, err});
    if (changed) {
        AddUpdateLocked(account, entry, out);
    }
    // A changed or enabled order may reach the market's prices now.
    if (err == BROKER_OK) {
        FillLocked(account, entry, out);
    }
    Commit(guard, out);
}

// ---- queries --------------------------------------------------------------------------------------------

Submitted Broker::Answer(BrokerRequest request, int refusal, std::function<void(int, Outbox&)> answer) {
    std::lock_guard<std::mutex> guard(m_lock);
    // In Refuse mode the checks are skipped and BeginLocked gives the refusal. Otherwise the
    // caller's own refusal, such as an unusable date range, goes ahead of the one for an unknown
    // account.
    if (m_options.answers != AnswerMode::Refuse &&
        (AccountLocked(request.account) == nullptr || refusal != 0)) {
        return RefuseLocked(std::move(request), refusal != 0 ? refusal : BROKER_REFUSED_BAD_PARAM);
    }
    Submitted submitted = BeginLocked(std::move(request));
    if (submitted.accepted && m_options.answers != AnswerMode::Silent) {
        int cookie = submitted.cookie;
        Later(m_options.answerMs, [this, cookie, answer = std::move(answer)] {
            std::unique_lock<std::mutex> guard(m_lock);
            Outbox out;
            // Runs under the lock at answer time, so the answer shows the account as it is then
            // and not as it was at the call.
            answer(cookie, out);
            Commit(guard, out);
        });
    }
    return submitted;
}

namespace {

BrokerRequest QueryRequest(BrokerRequestKind kind, AccountKey account, const std::wstring& start = {},
                           const std::wstring& end = {}) {
    BrokerRequest request;
    request.kind = kind;
    request.account = account;
    request.startText = start;
    request.endText = end;
    return request;
}

template <typename Item>
std::vector<Item> Within(const std::vector<Item>& items, const TimeRange& range,
                         std::int64_t (*timeOf)(const Item&)) {
    std::vector<Item> within;
    std::copy_if(items.begin(), items.end(), std::back_inserter(within),
                 [&](const Item& item) { return range.Contains(timeOf(item)); });
    return within;
}

std::int64_t SubmittedTimeOf(const BrokerOrder& order) {
    return order.submittedTime;
}

std::int64_t DealTimeOf(const BrokerDeal& deal) {
    return deal.time;
}

}  // namespace

std::vector<BrokerOrder> Broker::TodayOrdersLocked(const BrokerAccount& account) const {
    std::vector<BrokerOrder> orders;
    orders.reserve(account.Orders().size());
    for (const OrderEntry& entry : account.Orders()) {
        orders.push_back(entry.record);
    }
    return orders;
}

template <typename Value>
Submitted Broker::AnswerWith(BrokerRequest request, int refusal,
                             std::function<Value(const BrokerAccount&)> collect,
                             void (BrokerEvents::*deliver)(AccountKey, int, const Value&)) {
    AccountKey account = request.account;
    return Answer(std::move(request), refusal, [this, account, collect, deliver](int cookie, Outbox& out) {
        // The value is collected now, under the lock, and carried inside the event, so that its
        // delivery after the unlock reads no account. Answer has refused unknown accounts, which
        // makes the dereference valid.
        out.push_back(QueryAnswer([account, cookie, value = collect(*AccountLocked(account)), deliver](
                                      BrokerEvents& events) { (events.*deliver)(account, cookie, value); }));
    });
}

Submitted Broker::QueryOrders(AccountKey account, const std::wstring& startTime,
                              const std::wstring& endTime) {
    // The day of the start, not of the current clock, so it stays the same in a run that passes
    // midnight.
    std::int64_t today = MarketDayOf(account.market, m_options.startUnixMs / 1000);
    TimeRange range = TimeRangeOf(account.market, today, startTime, endTime);
    return AnswerWith<std::vector<BrokerOrder>>(
        QueryRequest(BrokerRequestKind::QueryOrders, account, startTime, endTime), 0,
        [range](const BrokerAccount& booked) {
            std::vector<BrokerOrder> within;
            within.reserve(booked.Orders().size());
            for (const OrderEntry& entry : booked.Orders()) {
                if (range.Contains(entry.record.submittedTime)) {
                    within.push_back(entry.record);
                }
            }
            return within;
        },
        &BrokerEvents::OnOrderList);
}

Submitted Broker::QueryDeals(AccountKey account) {
    return AnswerWith<std::vector<BrokerDeal>>(
        QueryRequest(BrokerRequestKind::QueryDeals, account), 0,
        [](const BrokerAccount& booked) { return booked.Deals(); }, &BrokerEvents::OnDealList);
}

Submitted Broker::QueryAccount(AccountKey account) {
    return AnswerWith<AccountFigures>(
        QueryRequest(BrokerRequestKind::QueryAccount, account), 0,
        [this](const BrokerAccount& booked) { return booked.Figures(m_prices); },
        &BrokerEvents::OnAccountFigures);
}

Submitted Broker::QueryPositions(AccountKey account) {
    return AnswerWith<std::vector<BrokerPosition>>(
        QueryRequest(BrokerRequestKind::QueryPositions, account), 0,
        [this](const BrokerAccount& booked) { return booked.Positions(m_prices); },
        &BrokerEvents::OnPositionList);
}

Submitted Broker::QueryHistoryOrders(AccountKey account, const std::wstring& startDate,
                                     const std::wstring& endDate) {
    TimeRange range;
    // On a refusal range goes unused, as Answer then schedules nothing.
    int refusal = DateRangeOf(account.market, startDate, endDate, range) ? 0 : BROKER_REFUSED_BAD_PARAM;
    return AnswerWith<std::vector<BrokerOrder>>(
        QueryRequest(BrokerRequestKind::QueryHisOrders, account, startDate, endDate), refusal,
        [range](const BrokerAccount& booked) {
            return Within(booked.HistoryOrders(), range, &SubmittedTimeOf);
        },
        &BrokerEvents::OnHisOrderList);
}

Submitted Broker::QueryHistoryDeals(AccountKey account, const std::wstring& startDate,
                                    const std::wstring& endDate) {
    TimeRange range;
    int refusal = DateRangeOf(account.market, startDate, endDate, range) ? 0 : BROKER_REFUSED_BAD_PARAM;
    return AnswerWith<std::vector<BrokerDeal>>(
        QueryRequest(BrokerRequestKind::QueryHisDeals, account, startDate, endDate), refusal,
        [range](const BrokerAccount& booked) { return Within(booked.HistoryDeals(), range, &DealTimeOf); },
        &BrokerEvents::OnHisDealList);
}

// ---- reads ----------------------------------------------------------------------------------------------

std::int64_t Broker::ServerOrderId(AccountKey account, std::int64_t localId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    const OrderEntry* entry = booked == nullptr ? nullptr : booked->FindLocal(localId);
    // 0 stands both for an unknown order and for one still waiting for its id.
    return entry == nullptr ? 0 : entry->record.orderId;
}

const OrderEntry* Broker::FindOrderLocked(AccountKey account, std::int64_t orderId) const {
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? nullptr : booked->FindOrder(orderId);
}

std::optional<BrokerOrder> Broker::Order(AccountKey account, std::int64_t orderId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const OrderEntry* entry = FindOrderLocked(account, orderId);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->record;
}

bool Broker::ReadOrder(AccountKey account, std::int64_t orderId,
                       const std::function<void(const BrokerOrder&)>& read) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const OrderEntry* entry = FindOrderLocked(account, orderId);
    if (entry == nullptr) {
        return false;
    }
    // Runs under m_lock on the record itself, so read must not call the broker, whose mutex cannot
    // be taken twice by one thread.
    read(entry->record);
    return true;
}

std::optional<int> Broker::OrderStatus(AccountKey account, std::int64_t orderId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const OrderEntry* entry = FindOrderLocked(account, orderId);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return entry->record.status;
}

std::optional<std::vector<BrokerDeal>> Broker::OrderDeals(AccountKey account, std::int64_t orderId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Tells an unknown order (no value) from one without deals (an empty list).
    if (FindOrderLocked(account, orderId) == nullptr) {
        return std::nullopt;
    }
    return AccountLocked(account)->DealsOf(orderId);
}

std::optional<std::size_t> Broker::OrderDealCount(AccountKey account, std::int64_t orderId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (FindOrderLocked(account, orderId) == nullptr) {
        return std::nullopt;
    }
    return AccountLocked(account)->DealIndexesOf(orderId).size();
}

std::optional<std::size_t> Broker::ReadOrderDeals(AccountKey account, std::int64_t orderId, std::size_t room,
                                                  const std::function<void(const BrokerDeal&)>& read) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (FindOrderLocked(account, orderId) == nullptr) {
        return std::nullopt;
    }
    const BrokerAccount& booked = *AccountLocked(account);
    std::span<const std::size_t> indexes = booked.DealIndexesOf(orderId);
    // The result is how many were read, not how many there are: 5 deals with room for 3 give 3,
    // while OrderDealCount gives 5. read runs under the lock, as in ReadOrder.
    const std::size_t count = std::min(room, indexes.size());
    for (std::size_t i = 0; i < count; ++i) {
        read(booked.Deals()[indexes[i]]);
    }
    return count;
}

std::vector<std::int64_t> Broker::OrderIds(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::int64_t> ids;
    if (const BrokerAccount* booked = AccountLocked(account)) {
        ids.reserve(booked->Orders().size());
        for (const OrderEntry& entry : booked->Orders()) {
            // Orders still waiting for their server id are left out.
            if (entry.record.orderId != 0) {
                ids.push_back(entry.record.orderId);
            }
        }
    }
    return ids;
}

// ---- views for tests ------------------------------------------------------------------------------------

std::vector<BrokerOrder> Broker::Orders(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? std::vector<BrokerOrder>{} : TodayOrdersLocked(*booked);
}

std::vector<BrokerDeal> Broker::Deals(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? std::vector<BrokerDeal>{} : booked->Deals();
}

AccountFigures Broker::Figures(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? AccountFigures{} : booked->Figures(m_prices);
}

std::vector<BrokerPosition> Broker::Positions(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? std::vector<BrokerPosition>{} : booked->Positions(m_prices);
}

std::vector<BrokerOrder> Broker::HistoryOrders(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? std::vector<BrokerOrder>{} : booked->HistoryOrders();
}

std::vector<BrokerDeal> Broker::HistoryDeals(AccountKey account) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const BrokerAccount* booked = AccountLocked(account);
    return booked == nullptr ? std::vector<BrokerDeal>{} : booked->HistoryDeals();
}

std::vector<BrokerRequest> Broker::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

bool Broker::WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& condition) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        // The version is noted before the condition is tested. A change made meanwhile raises it,
        // say from 7 to 8, so the wait below returns at once instead of missing it.
        std::uint64_t seen = m_version;
        // Released so that the condition can call the broker's own reads, which take the lock.
        guard.unlock();
        if (condition()) {
            return true;
        }
        guard.lock();
        // At the deadline the condition gets one last test, so a change that came just in time
        // still counts.
        if (!m_changed.wait_until(guard, deadline, [&] { return m_version != seen; })) {
            guard.unlock();
            return condition();
        }
    }
}

}  // namespace hostsim
