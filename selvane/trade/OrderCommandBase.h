#pragma once
// What change order (6005, 7005) and set order status (6004, 7004) share: the order named by its server
// id or by a local id that is converted first, the answer at once when the order's current status already
// decides the request, and otherwise the instruction to the host. A request that waits for its conversion
// has not gone to the host yet; only such requests are sent when the conversion ends, so that no
// instruction reaches the host twice. Window thread.
//
// A handler derives from COrderCommandBase<market, its row>, overrides DecideByStatus and SendToHost, and
// may override HasBadParameters and the hooks of CTradeReqHandler.
#include <json/value.h>

#include <optional>

#include "selvane/trade/DelayOrderIDCvt.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

struct OrderCommandFlags {
    bool notSent = true;  // cleared just before the host call
};

template <class Market, class Row>
class COrderCommandBase : public CTradeReqHandler<Market, Row, OrderCommandFlags>,
                          public IOrderIDCvtNotify<Market> {
    using Base = CTradeReqHandler<Market, Row, OrderCommandFlags>;

public:
    using Req = typename Row::Req;
    using Ret = typename Row::Ret;
    using typename Base::Trade;
    using typename Base::WaitingReq;

    bool Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);
    // The host's answer; env is the callback's EnvType (0 for the US host).
    void OnHostAnswer(int env, int cookie, int svrResult, INT64 err);
    void OnOrderIDCvt(int result, int env, INT64 localId, INT64 orderId) override;

protected:
    // The host-result code that the order's current status gives the request, or nothing.
    virtual std::optional<int> DecideByStatus(int status, const Req& req) const = 0;
    // Accepted by the host.
    virtual bool SendToHost(WaitingReq& waiting, int& err) = 0;
    virtual bool HasBadParameters(const Req&) const { return false; }

    void FillErrorBody(const Req& req, Ret& ret) const override;
    void FillRecordBody(const WaitingReq& waiting, Ret& ret) const override;

private:
    // resumed: the request waited for its conversion, which has ended.
    void ProcessReq(WaitingReq* waiting, bool resumed);
    std::optional<int> CheckOrderState(const Req& req);

    CDelayOrderIDCvt<Market> m_orderIdCvt;
};
