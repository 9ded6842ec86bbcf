#pragma once
// Set order status, HK (6004) and US (7004): cancel, disable, enable and the host's other status changes
// of an order; the US host only cancels. Window thread.
#include <optional>

#include "selvane/codecs/trade/ProtoSetOrderStatus.h"
#include "selvane/trade/OrderCommandBase.h"

template <class Market, class Row>
class CSetOrderStatusBase : public COrderCommandBase<Market, Row> {
    using Base = COrderCommandBase<Market, Row>;

public:
    using typename Base::WaitingReq;

private:
    // A change the order's current status already shows, or forbids.
    std::optional<int> DecideByStatus(int status, const SetOrderStatus_Req& req) const override;
    bool SendToHost(WaitingReq& waiting, int& err) override;
};

class CPluginSetOrderStatus_HK : public CSetOrderStatusBase<HKTrade, RequestRow<6004, CProtoSetOrderStatus>> {
public:
    void OnSetOrderStatusResult(int env, int cookie, int svrResult, INT64 orderId, HKTrade::HostErr err);
};

class CPluginSetOrderStatus_US : public CSetOrderStatusBase<USTrade, RequestRow<7004, CProtoSetOrderStatus>> {
public:
    void OnSetOrderStatusResult(int cookie, int svrResult, INT64 orderId, INT64 err);
};
