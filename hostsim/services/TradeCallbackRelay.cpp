/*
 * Turns broker answers and events into calls on the attached plug-in callbacks. Single records are
 * converted on the stack, lists into a lent array, and Route then picks the market's callback by
 * the account. The two interfaces differ in two ways bridged here: HK callbacks take the env
 * first, and most HK errors are cut to 16 bits while US ones stay whole. Records are handed over
 * by pointer and live only until the callback returns.
 */
#include "hostsim/services/TradeCallbackRelay.h"

#include "hostsim/services/TradeRecords.h"

namespace hostsim {

namespace {

// The array of a list answer; null for an empty list.
template <typename Host>
const Host* ItemsOf(const std::vector<Host>& records) {
    // data() of an empty vector may be null or not, so the empty case is settled here: the
    // callback gets count 0 with a null pointer.
    return records.empty() ? nullptr : records.data();
}

// The HK callbacks read the low 16 bits of an error.
int HKErrorOf(std::int64_t err) {
    // Masking before the cast keeps the result within 0 to 65535: 0x12345 becomes 0x2345 (9029),
    // and -1 becomes 65535.
    return static_cast<int>(err & 0xFFFF);
}

}  // namespace

// Detach comes through here with two nulls. The pointers are stored one after the other, not as a
// pair; a delivery loads the one it needs once and uses that value for its call.
void TradeCallbackRelay::Attach(ITradeCallBack_HK* hk, ITradeCallBack_US* us) {
    m_hk.store(hk);
    m_us.store(us);
}

// Bypasses Route, as there is no account to choose a market by. Each pointer is tested on its own,
// so one attached market still gets the answer when the other is null. HK receives the whole err
// here, not the 16-bit form of the order answers.
void TradeCallbackRelay::OnUnlockAnswer(int cookie, int result, std::int64_t err) {
    if (ITradeCallBack_HK* hk = m_hk.load()) {
        hk->OnUnlockTrade(cookie, result, err);
    }
    if (ITradeCallBack_US* us = m_us.load()) {
        us->OnUnlockTrade(cookie, result, err);
    }
}

// The cookie pairs this answer with the accepted placement; localId is the order id passed on to
// the plug-in. Only the HK branch shortens err.
void TradeCallbackRelay::OnPlaceAnswer(AccountKey account, int cookie, int svrResult, std::int64_t localId,
                                       std::int64_t err) {
    Route(
        account,
        [&](ITradeCallBack_HK& hk) {
            hk.OnPlaceOrder(account.env, cookie, svrResult, localId, HKErrorOf(err));
        },
        [&](ITradeCallBack_US& us) { us.OnPlaceOrder(cookie, svrResult, localId, err); });
}

// Change requests answer through OnChangeOrder; every other kind falls through to
// OnSetOrderStatus. A new OrderRequestKind would therefore be reported as a status answer unless
// it gets a branch of its own.
void TradeCallbackRelay::OnOrderRequestAnswer(OrderRequestKind kind, AccountKey account, int cookie,
                                              int svrResult, std::int64_t orderId, std::int64_t err) {
    if (kind == OrderRequestKind::Change) {
        Route(
            account,
            [&](ITradeCallBack_HK& hk) {
                hk.OnChangeOrder(account.env, cookie, svrResult, orderId, HKErrorOf(err));
            },
            [&](ITradeCallBack_US& us) { us.OnChangeOrder(cookie, svrResult, orderId, err); });
        return;
    }
    Route(
        account,
        [&](ITradeCallBack_HK& hk) {
            hk.OnSetOrderStatus(account.env, cookie, svrResult, orderId, HKErrorOf(err));
        },
        [&](ITradeCallBack_US& us) { us.OnSetOrderStatus(cookie, svrResult, orderId, err); });
}

// The record lives on this stack frame, so a callback that wants to keep it must copy it before
// returning. It is converted before Route looks at the pointers, even if no callback is attached.
void TradeCallbackRelay::OnOrderUpdate(AccountKey account, const BrokerOrder& order) {
    HostOrderRecord record = HostOrderOf(order);
    Route(
        account, [&](ITradeCallBack_HK& hk) { hk.OnOrderUpdate(account.env, &record); },
        [&](ITradeCallBack_US& us) { us.OnOrderUpdate(&record); });
}

void TradeCallbackRelay::OnDealUpdate(AccountKey account, const BrokerDeal& deal) {
    HostDealRecord record = HostDealOf(deal);
    Route(
        account, [&](ITradeCallBack_HK& hk) { hk.OnDealUpdate(account.env, &record); },
        [&](ITradeCallBack_US& us) { us.OnDealUpdate(&record); });
}

// Take leaves the spare empty, so a second list answered while deliver runs gets a vector of its
// own and cannot overwrite the first. When both come back, Give keeps the one with the larger
// capacity: of 1000 and 200 records' room, the 1000 stay.
template <typename Host, typename Kept, typename Deliver>
void TradeCallbackRelay::DeliverList(SpareRecords<Host>& spare, const std::vector<Kept>& kept,
                                     Host (*convert)(const Kept&), Deliver deliver) {
    std::vector<Host> records = spare.Take();
    HostRecordsInto(records, kept, convert);
    deliver(static_cast<int>(records.size()), ItemsOf(records));
    // Must follow deliver: the items pointer leads into this array, and Give clears it and may
    // hand its storage to the next answer.
    spare.Give(std::move(records));
}

// The lambda only captures references and runs inside DeliverList, before this method returns, so
// account and cookie are still alive when Route uses them.
void TradeCallbackRelay::OnOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) {
    DeliverList(m_orderRecords, orders, &HostOrderOf, [&](int count, const HostOrderRecord* items) {
        Route(
            account, [&](ITradeCallBack_HK& hk) { hk.OnQueryOrderList(account.env, cookie, count, items); },
            [&](ITradeCallBack_US& us) { us.OnQueryOrderList(cookie, count, items); });
    });
}

void TradeCallbackRelay::OnDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) {
    DeliverList(m_dealRecords, deals, &HostDealOf, [&](int count, const HostDealRecord* items) {
        Route(
            account, [&](ITradeCallBack_HK& hk) { hk.OnQueryDealList(account.env, cookie, count, items); },
            [&](ITradeCallBack_US& us) { us.OnQueryDealList(cookie, count, items); });
    });
}

// There is one record and no list, so no spare array is involved. The closing 0 is the same for
// both markets and does not depend on the figures.
void TradeCallbackRelay::OnAccountFigures(AccountKey account, int cookie, const AccountFigures& figures) {
    HostAccInfoRecord record = HostAccInfoOf(figures);
    Route(
        account, [&](ITradeCallBack_HK& hk) { hk.OnQueryAccInfo(account.env, cookie, &record, 0); },
        [&](ITradeCallBack_US& us) { us.OnQueryAccInfo(cookie, &record, 0); });
}

void TradeCallbackRelay::OnPositionList(AccountKey account, int cookie,
                                        const std::vector<BrokerPosition>& positions) {
    DeliverList(
        m_positionRecords, positions, &HostPositionOf, [&](int count, const HostPositionRecord* items) {
            Route(
                account,
                [&](ITradeCallBack_HK& hk) { hk.OnQueryPositionList(account.env, cookie, count, items); },
                [&](ITradeCallBack_US& us) { us.OnQueryPositionList(cookie, count, items); });
        });
}

// Borrows from the same spare as OnOrderList, since both deliver HostOrderRecord; only the
// callback called differs.
void TradeCallbackRelay::OnHisOrderList(AccountKey account, int cookie,
                                        const std::vector<BrokerOrder>& orders) {
    DeliverList(m_orderRecords, orders, &HostOrderOf, [&](int count, const HostOrderRecord* items) {
        Route(
            account,
            [&](ITradeCallBack_HK& hk) { hk.OnQueryHisOrderList(account.env, cookie, count, items); },
            [&](ITradeCallBack_US& us) { us.OnQueryHisOrderList(cookie, count, items); });
    });
}

// Shares the deal spare with OnDealList in the same way.
void TradeCallbackRelay::OnHisDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) {
    DeliverList(m_dealRecords, deals, &HostDealOf, [&](int count, const HostDealRecord* items) {
        Route(
            account, [&](ITradeCallBack_HK& hk) { hk.OnQueryHisDealList(account.env, cookie, count, items); },
            [&](ITradeCallBack_US& us) { us.OnQueryHisDealList(cookie, count, items); });
    });
}

}  // namespace hostsim
