#pragma once
// Change order, HK (6005) and US (7005): a new price and quantity for an order the host can still change.
// Window thread.
#include <optional>

#include "selvane/codecs/trade/ProtoChangeOrder.h"
#include "selvane/trade/OrderCommandBase.h"

template <class Derived, class Market, int kChangeProtocol>
class CChangeOrderBase
    : public COrderCommandBase<Derived, Market, RequestRow<kChangeProtocol, CProtoChangeOrder>> {
    using Base = COrderCommandBase<Derived, Market, RequestRow<kChangeProtocol, CProtoChangeOrder>>;
    friend Base;
    friend CTradeReqHandler<Derived, Market, RequestRow<kChangeProtocol, CProtoChangeOrder>,
                            OrderCommandFlags>;

public:
    using typename Base::PendingReqInfo;

private:
    static constexpr TradeHooks kHooks = Base::kHooks | TradeHooks{TradeHook::WaitsWithoutTimeout};
    static constexpr OrderCommandHooks kOrderCommandHooks{
        OrderCommandHook::HasBadParameters, OrderCommandHook::DecideByStatus, OrderCommandHook::SendToHost};

    // A change to no quantity is no change.
    static bool HasBadParameters(const ChangeOrder_Req& req) { return req.Qty <= 0; }
    // An order in one of these statuses cannot be changed: answered at once with host result 10.
    static std::optional<int> DecideByStatus(int status, const ChangeOrder_Req& req);
    bool SendToHost(PendingReqInfo& record, int& err);
    // Requests waiting for their conversion are not timed out: the conversion ends first.
    bool WaitsWithoutTimeout(const PendingReqInfo& record) const { return record.flags.notSent; }
};

class CPluginChangeOrder_HK : public CChangeOrderBase<CPluginChangeOrder_HK, HKTrade, 6005> {
public:
    void OnChangeOrderResult(int env, int cookie, int svrResult, INT64 orderId, HKTrade::HostErr err);
};

class CPluginChangeOrder_US : public CChangeOrderBase<CPluginChangeOrder_US, USTrade, 7005> {
public:
    void OnChangeOrderResult(int cookie, int svrResult, INT64 orderId, INT64 err);
};
