/*
 * Takes an order command from its JSON request to its reply. SetTradeReqData checks and queues the
 * request, then ProcessReq converts a local id if needed, tries to decide by the order's status
 * and otherwise calls the host. A request that waits for its conversion comes back through
 * OnOrderIDCvt, and one the host accepted ends in OnHostAnswer. The flag notSent tells these two
 * waits apart.
 */
#include "selvane/trade/OrderCommandBase.h"

#include <string>

#include "selvane/trade/PluginChangeOrder.h"
#include "selvane/trade/PluginSetOrderStatus.h"

namespace {

constexpr int kCommandFailed = -1;

}  // namespace

template <class Derived, class Market, class Row>
bool COrderCommandBase<Derived, Market, Row>::Init(CTradeServerBase<Market>* server, Trade* trade) {
    if (!Base::Init(server, trade)) return false;
    m_orderIdCvt.SetHost(trade, this);
    return true;
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::UnInit() {
    Base::UnInit();
    // Clears the notify target too, so that no later conversion is reported to this handler.
    m_orderIdCvt.Clear();
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::SetTradeReqData(int protocol, const Json::Value& request,
                                                              SOCKET socket) {
    std::unique_ptr<PendingReqInfo> record = this->AcceptRequest(protocol, request, socket);
    if (record == nullptr) return;
    const Req& req = record->req;
    // Simulated trading knows no local order ids.
    if (Market::ServesEnv(HOST_ENV_SIMULATE) && req.EnvType == HOST_ENV_SIMULATE && req.LocalID != 0 &&
        req.OrderID == 0) {
        this->ReplyError(socket, req, kTradeErrBadParameters, errtext::kNoLocalIdInSimulation);
        return;
    }
    if (Derived::HasBadParameters(req)) {
        this->ReplyError(socket, req, kTradeErrBadParameters, errtext::kBadParameters);
        return;
    }
    // Queued before it is processed, because ProcessReq may leave the record waiting and a later
    // callback has to find it.
    ProcessReq(this->Queue(std::move(record)), false);
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::ProcessReq(PendingReqInfo* record, bool resumed) {
    if (this->m_pTrade == nullptr) return;
    Req& req = record->req;
    // A server id in the request wins over a local one. A resumed record skips this step, or an id
    // just given up would be queued for another round of retries.
    if (!resumed && req.OrderID == 0 && req.LocalID != 0) {
        req.OrderID = m_orderIdCvt.FindSvrOrderID(req.EnvType, req.LocalID);
        // The record stays queued with notSent still true, which is how OnOrderIDCvt finds it.
        if (req.OrderID == 0) return;
    }
    if (const std::optional<int> decided = CheckOrderState(req)) {
        Ret ret = Base::ReplyTo(req);
        std::string desc;
        Base::SetError(ret, HostResultToErrCode(*decided), HostResultToErrDesc(desc, *decided));
        FillRecordBody(*record, ret);
        // Set after FillRecordBody, which puts -1 here. The refusal by status is carried by the
        // error code and text alone.
        ret.SvrResult = 0;
        this->Finish(record, ret);
        return;
    }
    int err = 0;
    // The id is still 0 when the request named no order or its conversion was given up; the host
    // is then not called and the request is refused with err 0.
    if (req.OrderID != 0) {
        // Cleared before the call, so that a conversion ending for another request with the same
        // local id does not send this one again.
        record->flags.notSent = false;
        const auto asked = this->AskHostFor(*record, [&] { return this->Self().SendToHost(*record, err); });
        if (asked != Base::HostAsk::Refused) return;
    }
    // The reply reads the record, so it goes out before Drop.
    this->ReplyRefused(*record, err);
    this->Drop(record);
}

// A status that cannot be read decides nothing: the host judges the request.
template <class Derived, class Market, class Row>
std::optional<int> COrderCommandBase<Derived, Market, Row>::CheckOrderState(const Req& req) {
    int status = 0;
    // The tests run in this order so that the host is asked only about a market environment it
    // serves and a nonzero order id.
    if (!Market::ServesEnv(req.EnvType) || req.OrderID == 0 ||
        !Market::GetOrderStatus(this->m_pTrade, req.EnvType, req.OrderID, &status))
        return std::nullopt;
    return Derived::DecideByStatus(status, req);
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::OnHostAnswer(int env, int cookie, int svrResult, INT64 err) {
    const PendingReqInfo* record = this->FindAnswered(cookie);
    if (record == nullptr) return;
    Ret ret = this->AnswerTo(*record, err, svrResult);
    FillRecordBody(*record, ret);
    // These two lines follow FillRecordBody because they replace the requested environment and the
    // preset -1 with what the host reported.
    ret.EnvType = env;
    ret.SvrResult = svrResult;
    this->Finish(record, ret);
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::OnOrderIDCvt(int, int env, INT64 localId, INT64 orderId) {
    // A copy: ProcessReq may free the record it resumes.
    std::vector<PendingReqInfo*> resumed;
    // The converter queues an environment and local id once, so a single outcome has to resume
    // every unsent request that names them.
    this->ForEachWaiting([&](PendingReqInfo& record) {
        const Req& req = record.req;
        if (record.flags.notSent && req.EnvType == env && req.LocalID == localId) resumed.push_back(&record);
    });
    for (PendingReqInfo* record : resumed) {
        // A conversion that was given up brings orderId 0, so the id stays 0 and ProcessReq
        // refuses the request. The result argument is therefore not needed.
        if (record->req.OrderID == 0) record->req.OrderID = orderId;
        ProcessReq(record, true);
    }
}

// The errors before the record waits show only the Cookie.
template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::FillErrorBody(const Req& req, Ret& ret) const {
    ret.Cookie = req.Cookie;
    ret.SvrResult = kCommandFailed;
}

template <class Derived, class Market, class Row>
void COrderCommandBase<Derived, Market, Row>::FillRecordBody(const PendingReqInfo& record, Ret& ret) const {
    const Req& req = record.req;
    ret.EnvType = req.EnvType;
    ret.Cookie = req.Cookie;
    ret.OrderID = req.OrderID;
    ret.LocalID = req.LocalID;
    // Failure is the preset; a caller with a better value sets it afterwards, as ProcessReq and
    // OnHostAnswer do.
    ret.SvrResult = kCommandFailed;
}

// The member bodies are in this .cpp, so each handler type needs its instantiation here.
template class COrderCommandBase<CPluginChangeOrder_HK, HKTrade, RequestRow<6005, CProtoChangeOrder>>;
template class COrderCommandBase<CPluginChangeOrder_US, USTrade, RequestRow<7005, CProtoChangeOrder>>;
template class COrderCommandBase<CPluginSetOrderStatus_HK, HKTrade, RequestRow<6004, CProtoSetOrderStatus>>;
template class COrderCommandBase<CPluginSetOrderStatus_US, USTrade, RequestRow<7004, CProtoSetOrderStatus>>;
