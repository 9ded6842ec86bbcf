/*
 * Checks requests to register or drop a push as they arrive and keeps the good ones in m_waiting
 * until a posted event hands them to the host and answers them in order of arrival. A request for
 * an unknown stock or push kind gets its error at once and is not queued. Requests are taken only
 * between Init and UnInit, and UnInit drops those still waiting without a reply.
 */
#include "selvane/quote/PluginPushStockData.h"

#include "platform/TickCount.h"
#include "selvane/codecs/quote/ProtoPushStockData.h"
#include "selvane/quote/QuoteReply.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/StockIDCache.h"

namespace {

// Both bounds are allowed values: 1 and 14 pass, 0 and 15 are answered with error 404.
constexpr int kLowestPushType = 1;
constexpr int kHighestPushType = 14;

}  // namespace

CPluginPushStockData::~CPluginPushStockData() {
    UnInit();
}

void CPluginPushStockData::Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData) {
    if (m_pOwner != nullptr || owner == nullptr || quoteData == nullptr) return;
    m_pOwner = owner;
    m_pQuoteData = quoteData;
    // The window reports its events to this handler, so the interface is set before the window is
    // created.
    m_msgHandler.m_pEventInterface = this;
    m_msgHandler.CreateMsgWnd();
}

void CPluginPushStockData::UnInit() {
    m_waiting.clear();
    // With these pointers null, ReplyAllReadyReq returns at once should an event still arrive.
    m_pOwner = nullptr;
    m_pQuoteData = nullptr;
    m_msgHandler.DestroyWindow();
}

// An unreadable request gets no reply; the stock is checked before the push kind.
void CPluginPushStockData::SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
    if (protocol != kProtocol || socket == INVALID_SOCKET || m_pOwner == nullptr || m_pQuoteData == nullptr)
        return;
    auto pending = std::make_unique<Pending>();
    pending->socket = socket;
    pending->arrival = platform::GetTickCount();
    PushStockData_Req& req = pending->request;
    CProtoPushStockData codec(&req, nullptr);
    if (!codec.ParseReqJson(request) || req.Protocol != kProtocol) return;
    pending->stockId = CStockIDCache::GetStockID(req.StockCode.c_str(), req.Market);
    if (pending->stockId == 0) {
        ReplyReqError(*pending, 402, errtext::kStockNotFound);
        return;
    }
    if (req.StockPushType < kLowestPushType || req.StockPushType > kHighestPushType) {
        ReplyReqError(*pending, 404, errtext::kBadPushType);
        return;
    }
    m_waiting.push_back(std::move(pending));
    // One event answers everything waiting when it is handled, so a later one may find the list
    // empty.
    m_msgHandler.PostEvent(MSG_EVENT_REPLY_READY);
}

void CPluginPushStockData::NotifySocketClosed(SOCKET socket) {
    // A request dropped here never reaches the host, so no registration is made for the closed
    // socket.
    std::erase_if(m_waiting, [socket](const auto& pending) { return pending->socket == socket; });
}

void CPluginPushStockData::OnMsgEvent(int event, int, int) {
    if (event != MSG_EVENT_REPLY_READY) return;
    // Held in a named variable until the function ends, so it spans the sends of the whole pass.
    const auto batch = BatchSends(m_pOwner);
    ReplyAllReadyReq();
}

// Whatever the host makes of a registration, the request is answered as a success.
void CPluginPushStockData::ReplyAllReadyReq() {
    if (m_pOwner == nullptr || m_pQuoteData == nullptr) return;
    // The list is taken over before the loop, so changes to m_waiting during the replies cannot
    // disturb the iteration.
    const std::vector<std::unique_ptr<Pending>> ready = std::move(m_waiting);
    m_waiting.clear();
    for (const auto& pending : ready) {
        const PushStockData_Req& req = pending->request;
        m_pQuoteData->SetStockPush(pending->socket, pending->stockId, req.StockPushType, req.UnPush != 0);
        PushStockData_Ret ret;
        StampReply(ret, req);
        ret.StockPushType = req.StockPushType;
        SendQuoteReply<CProtoPushStockData>(m_pOwner, pending->socket, ret);
    }
}

void CPluginPushStockData::ReplyReqError(const Pending& pending, INT64 code, std::string_view text) {
    SendQuoteError<CProtoPushStockData, PushStockData_Ret>(m_pOwner, pending.socket, pending.request, code,
                                                           text);
}
