#pragma once
// Change order, HK (6005) and US (7005): a new price and quantity for an order the host can still change.
// Window thread.
#include <optional>

#include "selvane/codecs/trade/ProtoChangeOrder.h"
#include "selvane/trade/OrderCommandBase.h"

template <class Market, class Row>
class CChangeOrderBase : public COrderCommandBase<Market, Row> {
    using Base = COrderCommandBase<Market, Row>;

public:
    using typename Base::WaitingReq;

private:
    // A change to no quantity is no change.
    bool HasBadParameters(const ChangeOrder_Req& req) const override { return req.Qty <= 0; }
    // An order in one of these statuses cannot be changed: answered at once with host result 10.
    std::optional<int> DecideByStatus(int status, const ChangeOrder_Req& req) const override;
    bool SendToHost(WaitingReq& waiting, int& err) override;
    // Requests waiting for their conversion are not timed out: the conversion ends first.
    bool WaitsWithoutTimeout(const WaitingReq& waiting) const override { return waiting.flags.notSent; }
};

class CPluginChangeOrder_HK : public CChangeOrderBase<HKTrade, RequestRow<6005, CProtoChangeOrder>> {
public:
    void OnChangeOrderResult(int env, int cookie, int svrResult, INT64 orderId, HKTrade::HostErr err);
};

class CPluginChangeOrder_US : public CChangeOrderBase<USTrade, RequestRow<7005, CProtoChangeOrder>> {
public:
    void OnChangeOrderResult(int cookie, int svrResult, INT64 orderId, INT64 err);
};
