#pragma once
// What the simulated broker tells its host: the answers to its requests and the order and deal events. The
// broker calls these on the thread that drives its clock (the host's main thread), from clock tasks, never
// from inside a request call and never while it holds its lock, so a listener may read the broker back.
#include <cstdint>
#include <vector>

#include "hostsim/broker/BrokerRecords.h"

namespace hostsim {

enum class OrderRequestKind { Change, SetStatus };

class BrokerEvents {
public:
    virtual void OnUnlockAnswer(int cookie, int result, std::int64_t err) = 0;
    virtual void OnPlaceAnswer(AccountKey account, int cookie, int svrResult, std::int64_t localId,
                               std::int64_t err) = 0;
    virtual void OnOrderRequestAnswer(OrderRequestKind kind, AccountKey account, int cookie, int svrResult,
                                      std::int64_t orderId, std::int64_t err) = 0;
    virtual void OnOrderUpdate(AccountKey account, const BrokerOrder& order) = 0;
    virtual void OnDealUpdate(AccountKey account, const BrokerDeal& deal) = 0;

    virtual void OnOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) = 0;
    virtual void OnDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) = 0;
    virtual void OnAccountFigures(AccountKey account, int cookie, const AccountFigures& figures) = 0;
    virtual void OnPositionList(AccountKey account, int cookie,
                                const std::vector<BrokerPosition>& positions) = 0;
    virtual void OnHisOrderList(AccountKey account, int cookie, const std::vector<BrokerOrder>& orders) = 0;
    virtual void OnHisDealList(AccountKey account, int cookie, const std::vector<BrokerDeal>& deals) = 0;

protected:
    ~BrokerEvents() = default;
};

}  // namespace hostsim
