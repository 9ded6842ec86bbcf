/*
 * Places orders for both markets: the request is checked, its price is moved onto the price step,
 * the host is called, and the waiting record is queued until the answer comes. The host's cookie,
 * kept in the record, leads from the answer back to the request. The HK answer is finished at
 * once. The US answer may leave the record waiting with its local id, and then either OnOrderIDCvt
 * or ReplyTimedOut ends it. OrderReply builds the reply for these paths.
 */
#include "selvane/trade/PluginPlaceOrder.h"

#include <string>
#include <utility>

#include "common/Utf8.h"
#include "selvane/service/PriceSpread.h"
#include "selvane/trade/TradeRecordFill.h"

namespace {

constexpr int kPlaceFailed = -1;

}  // namespace

template <class Market, class Row>
void CPlaceOrderBase<Market, Row>::SetTradeReqData(int protocol, const Json::Value& request, SOCKET socket) {
    // The record is owned here until Queue takes it, so the early returns below free it without
    // anything left waiting.
    std::unique_ptr<WaitingReq> waiting = this->AcceptRequest(protocol, request, socket);
    if (waiting == nullptr) return;
    const PlaceOrder_Req& req = waiting->req;
    if (req.Qty <= 0) {
        this->ReplyRecord(*waiting, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    const std::wstring code = Utf8ToWide(req.StockCode.c_str());
    // Looked up for every placement, whatever PriceMode asks: the host sees one sequence of calls.
    const INT64 price = PriceOnStep(req, Market::OrderStockID(code.c_str()));
    int err = 0;
    // The host gets the address of hostCookie inside the record, the cookie by which FindAnswered
    // later finds it.
    if (!Market::PlaceOrder(this->m_pTrade, req.EnvType, &waiting->hostCookie, req.OrderType, req.OrderSide,
                            code.c_str(), price, req.Qty, &err)) {
        this->ReplyRefused(*waiting, err);
        return;
    }
    // Queued only once the host has taken the order; a refused one has been answered above and
    // must not wait for an answer.
    this->Waits(*this->Queue(std::move(waiting)));
}

// A price of 0 or less is left as it is, for the host to judge: moving it would change its meaning.
template <class Market, class Row>
int CPlaceOrderBase<Market, Row>::PriceOnStep(const PlaceOrder_Req& req, INT64 stockId) const {
    // Must come before the cast below: a Price of -1 turned to unsigned would become 4294967295
    // instead of passing through as -1.
    if (req.Price <= 0) return req.Price;
    return static_cast<int>(
        AdjustPriceBySpread(static_cast<unsigned>(req.Price), req.PriceMode, stockId, m_pQuoteData));
}

template <class Market, class Row>
void CPlaceOrderBase<Market, Row>::FillErrorBody(const PlaceOrder_Req& req, PlaceOrder_Ret& ret) const {
    ret.EnvType = req.EnvType;
    ret.Cookie = req.Cookie;
    // An error reply carries -1 here, so it cannot be read as the host's success value 0.
    ret.SvrResult = kPlaceFailed;
}

template <class Market, class Row>
void CPlaceOrderBase<Market, Row>::FillRecordBody(const WaitingReq& waiting, PlaceOrder_Ret& ret) const {
    FillErrorBody(waiting.req, ret);
}

template <class Market, class Row>
PlaceOrder_Ret CPlaceOrderBase<Market, Row>::OrderReply(const WaitingReq& waiting, PlaceOrder_Ret ret,
                                                        int env, INT64 localId, INT64 orderId) {
    ret.EnvType = env;
    ret.Cookie = waiting.req.Cookie;
    ret.LocalID = localId;
    ret.OrderID = orderId;
    if (orderId == 0) return ret;
    HostOrderRecord order{};
    if (Market::GetOrderInfo(this->m_pTrade, env, orderId, &order)) FillOrderFields<Market>(order, ret);
    return ret;
}

template class CPlaceOrderBase<HKTrade, RequestRow<6003, CProtoPlaceOrder>>;
template class CPlaceOrderBase<USTrade, RequestRow<7003, CProtoPlaceOrder>>;

bool CPluginPlaceOrder_HK::Init(CTradeServerBase<HKTrade>* server, IHostTrade_HK* trade,
                                IHostQuoteData* quoteData) {
    // quoteData is tested first, so a null one leaves the base uninitialised too.
    if (quoteData == nullptr || !CPlaceOrderBase::Init(server, trade)) return false;
    m_pQuoteData = quoteData;
    return true;
}

void CPluginPlaceOrder_HK::OnPlaceOrderResult(int env, int cookie, int svrResult, INT64 localId,
                                              HKTrade::HostErr err) {
    const WaitingReq* waiting = FindAnswered(cookie);
    if (waiting == nullptr) return;
    PlaceOrder_Ret ret = AnswerTo(*waiting, HKTrade::WidenErr(err), svrResult);
    // Set after AnswerTo, so that the reply shows the host's own value whatever AnswerTo put
    // there.
    ret.SvrResult = svrResult;
    // Asked once: an order the host has no server id for yet is answered without it.
    const INT64 orderId = m_pTrade->GetSvrOrderID(env, localId);
    ret = OrderReply(*waiting, std::move(ret), env, localId, orderId);
    Finish(waiting, ret);
}

bool CPluginPlaceOrder_US::Init(CTradeServerBase<USTrade>* server, IHostTrade_US* trade,
                                IHostQuoteData* quoteData) {
    if (!CPlaceOrderBase::Init(server, trade)) return false;
    m_pQuoteData = quoteData;
    // Passing this makes OnOrderIDCvt the place where a late server order id arrives.
    m_orderIdCvt.SetHost(trade, this);
    return true;
}

void CPluginPlaceOrder_US::UnInit() {
    CPlaceOrderBase::UnInit();
    m_pQuoteData = nullptr;
    m_orderIdCvt.Clear();
}

// Finishes the request unless the host accepted it without a server id. For example, svrResult 0,
// err 0 and orderId 0 keep it waiting and send nothing, while svrResult 1 with orderId 0 is
// answered at once without an order id.
void CPluginPlaceOrder_US::OnPlaceOrderResult(int cookie, int svrResult, INT64 localId, INT64 err) {
    WaitingReq* waiting = FindAnswered(cookie);
    if (waiting == nullptr) return;
    PlaceOrder_Ret ret = AnswerTo(*waiting, err, svrResult);
    ret.SvrResult = svrResult;
    const INT64 orderId = m_orderIdCvt.FindSvrOrderID(HOST_ENV_REAL, localId);
    if (svrResult == 0 && err == 0 && orderId == 0) {
        // Both fields are needed later: OnOrderIDCvt matches on them, and ReplyTimedOut uses them
        // to tell an accepted order from an unanswered one.
        waiting->flags.waitsForOrderId = true;
        waiting->flags.localId = localId;
        return;
    }
    ret = OrderReply(*waiting, std::move(ret), HOST_ENV_REAL, localId, orderId);
    Finish(waiting, ret);
}

void CPluginPlaceOrder_US::OnOrderIDCvt(int, int, INT64 localId, INT64 orderId) {
    // Matches are collected first, so that Finish is not called while ForEachWaiting is still
    // walking the records.
    std::vector<const WaitingReq*> converted;
    ForEachWaiting([&](const WaitingReq& waiting) {
        if (waiting.flags.waitsForOrderId && waiting.flags.localId == localId) converted.push_back(&waiting);
    });
    for (const WaitingReq* waiting : converted) {
        // An orderId of 0 is fine here: the reply then carries the local id alone.
        PlaceOrder_Ret ret =
            OrderReply(*waiting, ReplyTo(waiting->req), waiting->req.EnvType, localId, orderId);
        Finish(waiting, ret);
    }
}

// Answered like a conversion that gave up: the client keeps its local id and learns that the order stands.
void CPluginPlaceOrder_US::ReplyTimedOut(const WaitingReq& waiting) {
    // The host has not answered this one at all, so the client gets a plain timeout error.
    if (!waiting.flags.waitsForOrderId) {
        ReplyRecord(waiting, kTradeErrTimeout, errtext::kProtocolTimeout);
        return;
    }
    PlaceOrder_Ret ret =
        OrderReply(waiting, ReplyTo(waiting.req), waiting.req.EnvType, waiting.flags.localId, 0);
    SendReply(waiting.socket, ret);
}
