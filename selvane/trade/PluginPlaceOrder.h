#pragma once
// Place order, HK (6003) and US (7003): the price is moved onto the stock's price step as PriceMode asks,
// the order goes to the host, and the reply shows the order as the host then knows it. The HK handler
// answers with the host's answer; the US handler, while the host has no server order id yet, waits for
// the order-id conversion. Window thread.
#include <json/value.h>

#include "selvane/codecs/trade/ProtoPlaceOrder.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/trade/DelayOrderIDCvt.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeReqHandler.h"

// Only the US handler sets it: the host accepted the order and its server order id is awaited.
struct PlaceOrderWait {
    bool waitsForOrderId = false;
    INT64 localId = 0;
};

template <class Derived, class Market, int kPlaceProtocol>
class CPlaceOrderBase
    : public CTradeReqHandler<Derived, Market, RequestRow<kPlaceProtocol, CProtoPlaceOrder>, PlaceOrderWait> {
    using Base =
        CTradeReqHandler<Derived, Market, RequestRow<kPlaceProtocol, CProtoPlaceOrder>, PlaceOrderWait>;
    friend Base;

public:
    using typename Base::PendingReqInfo;

    void SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket);

protected:
    static constexpr TradeHooks kHooks{TradeHook::FillErrorBody, TradeHook::FillRecordBody};

    void FillErrorBody(const PlaceOrder_Req& req, PlaceOrder_Ret& ret) const;
    void FillRecordBody(const PendingReqInfo& record, PlaceOrder_Ret& ret) const;
    // The reply to an accepted order: the request's Cookie, the host's local id, the order as the host
    // knows it when orderId is not 0.
    PlaceOrder_Ret OrderReply(const PendingReqInfo& record, PlaceOrder_Ret ret, int env, INT64 localId,
                              INT64 orderId);

    IHostQuoteData* m_pQuoteData = nullptr;

private:
    // The price the host gets: the request's, moved onto the step of stockId as PriceMode asks.
    int PriceOnStep(const PlaceOrder_Req& req, INT64 stockId) const;
};

class CPluginPlaceOrder_HK : public CPlaceOrderBase<CPluginPlaceOrder_HK, HKTrade, 6003> {
public:
    // All three are needed, else the handler stays uninitialised and its requests get no reply.
    bool Init(CTradeServerBase<HKTrade>* server, IHostTrade_HK* trade, IHostQuoteData* quoteData);
    void OnPlaceOrderResult(int env, int cookie, int svrResult, INT64 localId, HKTrade::HostErr err);

private:
    friend CTradeReqHandler;
    static constexpr TradeHooks kHooks = CPlaceOrderBase::kHooks | TradeHooks{TradeHook::IsReady};
    bool IsReady() const { return m_pServer != nullptr && m_pTrade != nullptr && m_pQuoteData != nullptr; }
};

class CPluginPlaceOrder_US : public CPlaceOrderBase<CPluginPlaceOrder_US, USTrade, 7003>,
                             public IOrderIDCvtNotify_US {
public:
    // quoteData may be null: orders then keep their prices.
    bool Init(CTradeServerBase<USTrade>* server, IHostTrade_US* trade, IHostQuoteData* quoteData);
    void UnInit();
    void OnPlaceOrderResult(int cookie, int svrResult, INT64 localId, INT64 err);
    void OnOrderIDCvt(int result, int env, INT64 localId, INT64 orderId) override;

private:
    friend CTradeReqHandler;
    static constexpr TradeHooks kHooks = CPlaceOrderBase::kHooks | TradeHooks{TradeHook::ReplyTimedOut};
    // An accepted order whose server id did not come in time is still an order the client has placed.
    void ReplyTimedOut(const PendingReqInfo& record);

    CDelayOrderIDCvt_US m_orderIdCvt;
};
