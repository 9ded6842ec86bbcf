#include "selvane/trade/OrderCommandBase.h"

#include <string>

#include "selvane/codecs/trade/ProtoChangeOrder.h"
#include "selvane/codecs/trade/ProtoSetOrderStatus.h"

namespace {

constexpr int kCommandFailed = -1;

}  // namespace

template <class Market, class Row>
bool COrderCommandBase<Market, Row>::Init(CTradeServerBase<Market>* server, Trade* trade) {
    if (!Base::Init(server, trade)) return false;
    m_orderIdCvt.SetHost(trade, this);
    return true;
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::UnInit() {
    Base::UnInit();
    m_orderIdCvt.Clear();
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::SetTradeReqData(int protocol, const Json::Value& request,
                                                     SOCKET socket) {
    std::unique_ptr<WaitingReq> waiting = this->AcceptRequest(protocol, request, socket);
    if (waiting == nullptr) return;
    const Req& req = waiting->req;
    // Simulated trading knows no local order ids.
    if (Market::ServesEnv(HOST_ENV_SIMULATE) && req.EnvType == HOST_ENV_SIMULATE && req.LocalID != 0 &&
        req.OrderID == 0) {
        this->ReplyError(socket, req, kTradeErrBadParameters, errtext::kNoLocalIdInSimulation);
        return;
    }
    if (HasBadParameters(req)) {
        this->ReplyError(socket, req, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    ProcessReq(this->Queue(std::move(waiting)), false);
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::ProcessReq(WaitingReq* waiting, bool resumed) {
    if (this->m_pTrade == nullptr) return;
    Req& req = waiting->req;
    if (!resumed && req.OrderID == 0 && req.LocalID != 0) {
        req.OrderID = m_orderIdCvt.FindSvrOrderID(req.EnvType, req.LocalID);
        if (req.OrderID == 0) return;
    }
    if (const std::optional<int> decided = CheckOrderState(req)) {
        Ret ret = Base::ReplyTo(req);
        std::string desc;
        Base::SetError(ret, HostResultToErrCode(*decided), HostResultToErrDesc(desc, *decided));
        FillRecordBody(*waiting, ret);
        ret.SvrResult = 0;
        this->Finish(waiting, ret);
        return;
    }
    int err = 0;
    if (req.OrderID != 0) {
        waiting->flags.notSent = false;
        const auto asked = this->AskHostFor(*waiting, [&] { return SendToHost(*waiting, err); });
        if (asked != Base::HostAsk::Refused) return;
    }
    this->ReplyRefused(*waiting, err);
    this->Drop(waiting);
}

// A status that cannot be read decides nothing: the host judges the request.
template <class Market, class Row>
std::optional<int> COrderCommandBase<Market, Row>::CheckOrderState(const Req& req) {
    int status = 0;
    if (!Market::ServesEnv(req.EnvType) || req.OrderID == 0 ||
        !Market::GetOrderStatus(this->m_pTrade, req.EnvType, req.OrderID, &status))
        return std::nullopt;
    return DecideByStatus(status, req);
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::OnHostAnswer(int env, int cookie, int svrResult, INT64 err) {
    const WaitingReq* waiting = this->FindAnswered(cookie);
    if (waiting == nullptr) return;
    Ret ret = this->AnswerTo(*waiting, err, svrResult);
    FillRecordBody(*waiting, ret);
    ret.EnvType = env;
    ret.SvrResult = svrResult;
    this->Finish(waiting, ret);
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::OnOrderIDCvt(int, int env, INT64 localId, INT64 orderId) {
    // A copy: ProcessReq may free the request it resumes.
    std::vector<WaitingReq*> resumed;
    this->ForEachWaiting([&](WaitingReq& waiting) {
        const Req& req = waiting.req;
        if (waiting.flags.notSent && req.EnvType == env && req.LocalID == localId)
            resumed.push_back(&waiting);
    });
    for (WaitingReq* waiting : resumed) {
        if (waiting->req.OrderID == 0) waiting->req.OrderID = orderId;
        ProcessReq(waiting, true);
    }
}

// The errors before the request waits show only the Cookie.
template <class Market, class Row>
void COrderCommandBase<Market, Row>::FillErrorBody(const Req& req, Ret& ret) const {
    ret.Cookie = req.Cookie;
    ret.SvrResult = kCommandFailed;
}

template <class Market, class Row>
void COrderCommandBase<Market, Row>::FillRecordBody(const WaitingReq& waiting, Ret& ret) const {
    const Req& req = waiting.req;
    ret.EnvType = req.EnvType;
    ret.Cookie = req.Cookie;
    ret.OrderID = req.OrderID;
    ret.LocalID = req.LocalID;
    ret.SvrResult = kCommandFailed;
}

template class COrderCommandBase<HKTrade, RequestRow<6005, CProtoChangeOrder>>;
template class COrderCommandBase<USTrade, RequestRow<7005, CProtoChangeOrder>>;
template class COrderCommandBase<HKTrade, RequestRow<6004, CProtoSetOrderStatus>>;
template class COrderCommandBase<USTrade, RequestRow<7004, CProtoSetOrderStatus>>;
