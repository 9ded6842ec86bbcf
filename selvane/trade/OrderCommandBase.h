#pragma once
// What change order (6005, 7005) and set order status (6004, 7004) share: the order named by its server
// id or by a local id that is converted first, the answer at once when the order's current status already
// decides the request, and otherwise the instruction to the host. A request that waits for its conversion
// has not gone to the host yet; only such requests are sent when the conversion ends, so that no
// instruction reaches the host twice. Window thread.
#include <json/value.h>

#include <optional>
#include <vector>

#include "selvane/trade/DelayOrderIDCvt.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

struct OrderCommandFlags {
    bool notSent = true;  // cleared just before the host call
};

// Derived provides the status check DecideByStatus(status, req) -> host-result code or nothing,
// SendToHost(record, err) -> accepted, and may hide HasBadParameters(req).
template <class Derived, class Market, int kCommandProtocol>
class COrderCommandBase
    : public CTradeReqHandler<Derived, Market, TradeProtocol<kCommandProtocol>, OrderCommandFlags>,
      public IOrderIDCvtNotify<Market> {
    using Base = CTradeReqHandler<Derived, Market, TradeProtocol<kCommandProtocol>, OrderCommandFlags>;
    friend Base;

public:
    using Req = typename TradeProtocol<kCommandProtocol>::Req;
    using Ret = typename TradeProtocol<kCommandProtocol>::Ret;
    using typename Base::PendingReqInfo;
    using typename Base::Trade;

    bool Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // The host's answer; env is the callback's EnvType (0 for the US host).
    void OnHostAnswer(int env, int cookie, int svrResult, INT64 err);
    void OnOrderIDCvt(int result, int env, INT64 localId, INT64 orderId) override;

protected:
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody};

    static bool HasBadParameters(const Req&) { return false; }
    void FillErrorBody(const Req& req, Ret& ret) const;
    void FillRecordBody(const PendingReqInfo& record, Ret& ret) const;

private:
    // resumed: the record waited for its conversion, which has ended.
    void ProcessReq(PendingReqInfo* record, bool resumed);
    std::optional<int> CheckOrderState(const Req& req);

    CDelayOrderIDCvt<Market> m_orderIdCvt;
};
