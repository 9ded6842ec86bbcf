#pragma once
// Set order status, HK (6004) and US (7004): cancel, disable, enable and the host's other status changes
// of an order; the US host only cancels. Window thread.
#include <optional>

#include "selvane/codecs/trade/ProtoSetOrderStatus.h"
#include "selvane/trade/OrderCommandBase.h"

template <class Derived, class Market, int kStatusProtocol>
class CSetOrderStatusBase
    : public COrderCommandBase<Derived, Market, RequestRow<kStatusProtocol, CProtoSetOrderStatus>> {
    using Base = COrderCommandBase<Derived, Market, RequestRow<kStatusProtocol, CProtoSetOrderStatus>>;
    friend Base;

public:
    using typename Base::PendingReqInfo;

private:
    static constexpr OrderCommandHooks kOrderCommandHooks{OrderCommandHook::DecideByStatus,
                                                          OrderCommandHook::SendToHost};

    // A change the order's current status already shows, or forbids.
    static std::optional<int> DecideByStatus(int status, const SetOrderStatus_Req& req);
    bool SendToHost(PendingReqInfo& record, int& err);
};

class CPluginSetOrderStatus_HK : public CSetOrderStatusBase<CPluginSetOrderStatus_HK, HKTrade, 6004> {
public:
    void OnSetOrderStatusResult(int env, int cookie, int svrResult, INT64 orderId, HKTrade::HostErr err);
};

class CPluginSetOrderStatus_US : public CSetOrderStatusBase<CPluginSetOrderStatus_US, USTrade, 7004> {
public:
    void OnSetOrderStatusResult(int cookie, int svrResult, INT64 orderId, INT64 err);
};
