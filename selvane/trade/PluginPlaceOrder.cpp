#include "selvane/trade/PluginPlaceOrder.h"

#include <string>
#include <utility>

#include "common/Utf8.h"
#include "selvane/service/PriceSpread.h"
#include "selvane/trade/TradeRecordFill.h"

namespace {

constexpr int kPlaceFailed = -1;

}  // namespace

template <class Derived, class Market, int kPlaceProtocol>
void CPlaceOrderBase<Derived, Market, kPlaceProtocol>::SetTradeReqData(int protocol,
                                                                       const Json::Value& request,
                                                                       SOCKET socket) {
    std::unique_ptr<PendingReqInfo> record = this->AcceptRequest(protocol, request, socket);
    if (record == nullptr) return;
    const PlaceOrder_Req& req = record->req;
    if (req.Qty <= 0) {
        this->ReplyRecord(*record, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    const std::wstring code = Utf8ToWide(req.StockCode.c_str());
    // Looked up for every placement, whatever PriceMode asks: the host sees one sequence of calls.
    const INT64 price = PriceOnStep(req, Market::OrderStockID(code.c_str()));
    int err = 0;
    if (!Market::PlaceOrder(this->m_pTrade, req.EnvType, &record->hostCookie, req.OrderType, req.OrderSide,
                            code.c_str(), price, req.Qty, &err)) {
        this->ReplyRefused(*record, err);
        return;
    }
    this->Waits(*this->Queue(std::move(record)));
}

// A price of 0 or less is left as it is, for the host to judge: moving it would change its meaning.
template <class Derived, class Market, int kPlaceProtocol>
int CPlaceOrderBase<Derived, Market, kPlaceProtocol>::PriceOnStep(const PlaceOrder_Req& req,
                                                                  INT64 stockId) const {
    if (req.Price <= 0) return req.Price;
    return static_cast<int>(
        AdjustPriceBySpread(static_cast<unsigned>(req.Price), req.PriceMode, stockId, m_pQuoteData));
}

template <class Derived, class Market, int kPlaceProtocol>
void CPlaceOrderBase<Derived, Market, kPlaceProtocol>::FillErrorBody(const PlaceOrder_Req& req,
                                                                     PlaceOrder_Ret& ret) const {
    ret.EnvType = req.EnvType;
    ret.Cookie = req.Cookie;
    ret.SvrResult = kPlaceFailed;
}

template <class Derived, class Market, int kPlaceProtocol>
void CPlaceOrderBase<Derived, Market, kPlaceProtocol>::FillRecordBody(const PendingReqInfo& record,
                                                                      PlaceOrder_Ret& ret) const {
    FillErrorBody(record.req, ret);
}

template <class Derived, class Market, int kPlaceProtocol>
PlaceOrder_Ret CPlaceOrderBase<Derived, Market, kPlaceProtocol>::OrderReply(const PendingReqInfo& record,
                                                                            PlaceOrder_Ret ret, int env,
                                                                            INT64 localId, INT64 orderId) {
    ret.EnvType = env;
    ret.Cookie = record.req.Cookie;
    ret.LocalID = localId;
    ret.OrderID = orderId;
    if (orderId == 0) return ret;
    HostOrderRecord order{};
    if (Market::GetOrderInfo(this->m_pTrade, env, orderId, &order)) FillOrderFields<Market>(order, ret);
    return ret;
}

template class CPlaceOrderBase<CPluginPlaceOrder_HK, HKTrade, 6003>;
template class CPlaceOrderBase<CPluginPlaceOrder_US, USTrade, 7003>;

bool CPluginPlaceOrder_HK::Init(CTradeServerBase<HKTrade>* server, IHostTrade_HK* trade,
                                IHostQuoteData* quoteData) {
    if (quoteData == nullptr || !CTradeReqHandler::Init(server, trade)) return false;
    m_pQuoteData = quoteData;
    return true;
}

void CPluginPlaceOrder_HK::OnPlaceOrderResult(int env, int cookie, int svrResult, INT64 localId,
                                              HKTrade::HostErr err) {
    const PendingReqInfo* record = FindAnswered(cookie);
    if (record == nullptr) return;
    PlaceOrder_Ret ret = AnswerTo(*record, HKTrade::WidenErr(err), svrResult);
    ret.SvrResult = svrResult;
    // Asked once: an order the host has no server id for yet is answered without it.
    const INT64 orderId = m_pTrade->GetSvrOrderID(env, localId);
    ret = OrderReply(*record, std::move(ret), env, localId, orderId);
    Finish(record, ret);
}

bool CPluginPlaceOrder_US::Init(CTradeServerBase<USTrade>* server, IHostTrade_US* trade,
                                IHostQuoteData* quoteData) {
    if (!CTradeReqHandler::Init(server, trade)) return false;
    m_pQuoteData = quoteData;
    m_orderIdCvt.SetHost(trade, this);
    return true;
}

void CPluginPlaceOrder_US::UnInit() {
    CTradeReqHandler::UnInit();
    m_pQuoteData = nullptr;
    m_orderIdCvt.Clear();
}

void CPluginPlaceOrder_US::OnPlaceOrderResult(int cookie, int svrResult, INT64 localId, INT64 err) {
    PendingReqInfo* record = FindAnswered(cookie);
    if (record == nullptr) return;
    PlaceOrder_Ret ret = AnswerTo(*record, err, svrResult);
    ret.SvrResult = svrResult;
    const INT64 orderId = m_orderIdCvt.FindSvrOrderID(HOST_ENV_REAL, localId);
    if (svrResult == 0 && err == 0 && orderId == 0) {
        record->flags.waitsForOrderId = true;
        record->flags.localId = localId;
        return;
    }
    ret = OrderReply(*record, std::move(ret), HOST_ENV_REAL, localId, orderId);
    Finish(record, ret);
}

void CPluginPlaceOrder_US::OnOrderIDCvt(int, int, INT64 localId, INT64 orderId) {
    std::vector<const PendingReqInfo*> converted;
    ForEachWaiting([&](const PendingReqInfo& record) {
        if (record.flags.waitsForOrderId && record.flags.localId == localId) converted.push_back(&record);
    });
    for (const PendingReqInfo* record : converted) {
        PlaceOrder_Ret ret = OrderReply(*record, ReplyTo(record->req), record->req.EnvType, localId, orderId);
        Finish(record, ret);
    }
}

// Answered like a conversion that gave up: the client keeps its local id and learns that the order stands.
void CPluginPlaceOrder_US::ReplyTimedOut(const PendingReqInfo& record) {
    if (!record.flags.waitsForOrderId) {
        ReplyRecord(record, kTradeErrTimeout, errtext::kProtocolTimeout);
        return;
    }
    PlaceOrder_Ret ret = OrderReply(record, ReplyTo(record.req), record.req.EnvType, record.flags.localId, 0);
    SendReply(record.socket, ret);
}
