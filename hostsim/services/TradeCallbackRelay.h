#pragma once
// Carries the broker's answers and events to the plug-in's trade callbacks, as the host's records: HK
// accounts to ITradeCallBack_HK (with their env), the US account to ITradeCallBack_US. An unlock opens both
// markets, so its answer goes to both, HK first. The broker calls it from clock tasks on the host's main
// thread; nothing is delivered while no plug-in is attached.
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "hostsim/broker/BrokerEvents.h"
#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/hostapi/ITradeCallBack_US.h"

namespace hostsim {

class TradeCallbackRelay : public BrokerEvents {
public:
    // Null for either: that market's events are dropped.
    void Attach(ITradeCallBack_HK* hk, ITradeCallBack_US* us);
    void Detach() { Attach(nullptr, nullptr); }

    void OnUnlockAnswer(int cookie, int result, std::int64_t err) override;
    void OnPlaceAnswer(AccountKey account, int cookie, int svrResult, std::int64_t localId,
                       std::int64_t err) override;
    void OnOrderRequestAnswer(OrderRequestKind kind, AccountKey account, int cookie, int svrResult,
                              std::int64_t orderId, std::int64_t err) override;
    void OnOrderUpdate(AccountKey account, const BrokerOrder& order) override;
    void OnDealUpdate(AccountKey account, const BrokerDeal& deal) override;
    void OnOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) override;
    void OnDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) override;
    void OnAccountFigures(AccountKey account, int cookie, const AccountFigures& figures) override;
    void OnPositionList(AccountKey account, int cookie,
                        const std::vector<BrokerPosition>& positions) override;
    void OnHisOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) override;
    void OnHisDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) override;

private:
    // Calls toHK for an HK account, toUS for the US one, when that market's callbacks are attached.
    template <typename ToHK, typename ToUS>
    void Route(AccountKey account, ToHK toHK, ToUS toUS) {
        if (account.market == TradeMarket::HK) {
            if (ITradeCallBack_HK* hk = m_hk.load()) {
                toHK(*hk);
            }
        } else if (ITradeCallBack_US* us = m_us.load()) {
            toUS(*us);
        }
    }

    // The room of the last list of its kind, lent to one answer at a time: a day's order and deal lists are
    // megabytes, and fresh pages for each answer cost more than the records.
    template <typename Host>
    class SpareRecords {
    public:
        std::vector<Host> Take() {
            std::lock_guard<std::mutex> guard(m_lock);
            return std::exchange(m_spare, {});
        }
        void Give(std::vector<Host> records) {
            records.clear();
            std::lock_guard<std::mutex> guard(m_lock);
            if (records.capacity() > m_spare.capacity()) {
                m_spare = std::move(records);
            }
        }

    private:
        std::mutex m_lock;
        std::vector<Host> m_spare;
    };
    // Converts the list into a lent record array and hands it to deliver (records, count, items).
    template <typename Host, typename Kept, typename Deliver>
    void DeliverList(SpareRecords<Host>& spare, const std::vector<Kept>& kept, Host (*convert)(const Kept&),
                     Deliver deliver);

    SpareRecords<HostOrderRecord> m_orderRecords;
    SpareRecords<HostDealRecord> m_dealRecords;
    SpareRecords<HostPositionRecord> m_positionRecords;
    std::atomic<ITradeCallBack_HK*> m_hk{nullptr};
    std::atomic<ITradeCallBack_US*> m_us{nullptr};
};

}  // namespace hostsim
