#pragma once
// The one shape of the trade request handlers (unlock, place, change and set-status, the queries): the
// requests that wait for the host, each found again by the cookie of its own host request; the 500 ms
// sweep that answers 502 "协议超时" to requests older than the time-out; the unlock check; the silent end
// of a request whose Cookie is 0 or whose Protocol is not the handler's; the error-text rule of host
// answers; and the reply sender, which never sends a reply whose Cookie is 0. Window thread.
//
// The waiting requests are kept by CWaitingRequests in arrival order and filed under their host cookie
// once the host has accepted them, so that an answer finds its request without walking all of them (a
// pipelining client keeps a thousand in flight). Finished records and their entries are kept for the next
// requests (up to kKeptSpares of each), so that a request in steady flow allocates none of them.
//
// The requests whose host call runs are also kept on a stack beside that list, m_inHostCall: the host
// writes the cookie into the request during the call and may answer inside it, before the request can be
// filed under that cookie, and a request answered inside the call is gone, freed or reused by the list,
// when the call returns; the stack entry, cleared when the request goes, is what tells AskHostFor so.
//
// A handler derives from CTradeReqHandler<market, its row of the protocol table, flags> (the row gives the
// protocol, the codec and the records), overrides FillErrorBody and FillRecordBody, and may override
// NeedsUnlock, IsReady, WaitsWithoutTimeout, ReplyTimedOut and TimeoutMs.
#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Utf8.h"
#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/MsgHandlerEventInterface.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HostResult.h"
#include "selvane/service/ProtocolTable.h"
#include "selvane/service/WaitingRequests.h"
#include "selvane/trade/Manage_SecurityNum.h"

template <class Market>
class CTradeServerBase;

// Writes the reply of codec and queues it through the server; nothing when the codec writes none.
template <class Market>
void SendTradeReply(CTradeServerBase<Market>& server, SOCKET socket, CProtoParseBase& codec);

// A handler whose waiting requests carry nothing beyond the shape's fields.
struct NoReqFlags {};

inline constexpr INT64 kTradeErrRefused = 400;
inline constexpr INT64 kTradeErrBadParameters = 404;
inline constexpr INT64 kTradeErrTimeout = 502;

// What a trade handler keeps of a waiting request: the fields of the shape and the handler's flags.
template <class Req, class Flags>
struct TradeReqFields {
    SOCKET socket = INVALID_SOCKET;
    std::int32_t hostCookie = 0;  // written by the host request; 0 until then
    Req req;
    Flags flags;
};

// Req may be a record derived from the row's request record.
template <class Market, class Row, class Flags = NoReqFlags, class Req = typename Row::Req>
class CTradeReqHandler : public CTimerWndInterface, public CMsgHandlerEventInterface {
    // As many as a pipelining client at its most keeps in flight on each of several connections.
    static constexpr std::size_t kKeptSpares = 1024;
    using Waiting = CWaitingRequests<TradeReqFields<Req, Flags>, std::int32_t, kKeptSpares>;

public:
    using Trade = typename Market::Trade;
    using Server = CTradeServerBase<Market>;
    using Ret = typename Row::Ret;
    using Codec = typename Row::Codec;
    using Protocols = ProtocolRows<Row>;
    // A waiting request, found again by the cookie of its own host request.
    using WaitingReq = typename Waiting::WaitingReq;

    static constexpr int kProtocol = Row::kProtocol;
    static constexpr int TIMER_EVENT_REQ_TIMEOUT = Waiting::kSweepTimerEvent;
    static constexpr UINT kSweepPeriodMs = 500;
    static constexpr std::uint32_t kTimeoutMs = 8000;

    // What became of a host request made for a queued request.
    enum class HostAsk { Accepted, Refused, AnsweredInCall };

    CTradeReqHandler() = default;
    CTradeReqHandler(const CTradeReqHandler&) = delete;
    CTradeReqHandler& operator=(const CTradeReqHandler&) = delete;
    ~CTradeReqHandler() override { UnInit(); }

    // Ignored when initialised already or when server or trade is null.
    bool Init(Server* server, Trade* trade) {
        if (m_pServer != nullptr || server == nullptr || trade == nullptr) return false;
        m_pServer = server;
        m_pTrade = trade;
        m_timerWnd.m_pTimerInterface = this;
        m_timerWnd.Create();
        m_msgHandler.m_pEventInterface = this;
        m_msgHandler.CreateMsgWnd();
        return true;
    }

    // Waiting requests go without a reply.
    void UnInit() {
        m_pServer = nullptr;
        m_pTrade = nullptr;
        m_timerWnd.Destroy();
        m_msgHandler.DestroyWindow();
        m_waiting.Clear();
        std::fill(m_inHostCall.begin(), m_inHostCall.end(), nullptr);
    }

    void NotifySocketClosed(SOCKET socket) {
        EraseIf([socket](const WaitingReq& waiting) { return waiting.socket == socket; });
    }

    void OnTimeEvent(int nEventID) override {
        if (nEventID == TIMER_EVENT_REQ_TIMEOUT) CheckReqTimeout();
    }
    void OnMsgEvent(int, int, int) override {}

protected:
    // The hooks.
    // The body of the errors found before a request waits.
    virtual void FillErrorBody(const Req& req, Ret& ret) const = 0;
    // The body of a waiting request's refusal or time-out.
    virtual void FillRecordBody(const WaitingReq& waiting, Ret& ret) const = 0;
    // The market's rule for the EnvType; the unlock itself, whose request has none, needs no unlock.
    virtual bool NeedsUnlock(const Req& req) const {
        if constexpr (requires { req.EnvType; }) {
            return Market::NeedsUnlock(req.EnvType);
        } else {
            return false;
        }
    }
    virtual bool IsReady() const { return m_pServer != nullptr && m_pTrade != nullptr; }
    virtual bool WaitsWithoutTimeout(const WaitingReq&) const { return false; }
    virtual void ReplyTimedOut(const WaitingReq& waiting) {
        ReplyRecord(waiting, kTradeErrTimeout, errtext::kProtocolTimeout);
    }
    // Older than this: timed out.
    virtual std::uint32_t TimeoutMs() const { return kTimeoutMs; }

    // The common start of a request: the handler's own protocol on an open connection of a ready handler;
    // the header and the body read; the unlock check; the silent end of a Cookie of 0 or of a foreign
    // Protocol. Returns the new request, not yet waiting, or null when the request has ended.
    std::unique_ptr<WaitingReq> AcceptRequest(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != kProtocol || socket == INVALID_SOCKET || !IsReady()) return nullptr;
        std::unique_ptr<WaitingReq> waiting = m_waiting.NewWaitingReq();
        waiting->socket = socket;
        Req& req = waiting->req;
        Codec codec(&req);
        // The reply to a header that does not read would carry Cookie 0, so it is never sent.
        if (!CProtoParseBase::ParseReqHead(request, req)) return nullptr;
        codec.ParseReqBody(request, req);
        if (NeedsUnlock(req) && !Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
            ReplyError(socket, req, kTradeErrRefused, errtext::kUnlockAgain);
            return nullptr;
        }
        if (req.Protocol != kProtocol || req.Cookie == 0) return nullptr;
        return waiting;
    }

    // Appends the request to the waiting list; it is found by its cookie once Waits has filed it.
    WaitingReq* Queue(std::unique_ptr<WaitingReq> waiting) { return &m_waiting.Add(std::move(waiting)); }

    // The host accepted a queued request: it waits for its answer under the cookie the host wrote.
    void Waits(WaitingReq& waiting) {
        if (waiting.hostCookie != 0) m_waiting.File(waiting, waiting.hostCookie);
        m_waiting.StartSweep();
    }

    // The host request of a request queued before it (call returns whether the host accepted); an answer
    // the host gives inside the call finds the request. An accepted request waits. A request answered
    // inside the call is gone when this returns.
    template <class Call>
    HostAsk AskHostFor(WaitingReq& waiting, Call&& call) {
        m_inHostCall.push_back(&waiting);
        const bool accepted = call();
        const bool answered = m_inHostCall.back() == nullptr;
        m_inHostCall.pop_back();
        if (answered) return HostAsk::AnsweredInCall;
        if (!accepted) return HostAsk::Refused;
        Waits(waiting);
        return HostAsk::Accepted;
    }

    // Removes and frees a waiting request.
    void Drop(const WaitingReq* waiting) {
        ForgetHostCall(waiting);
        m_waiting.Erase(*waiting);
    }

    // The first waiting request, in arrival order, whose host cookie is the answer's; null for cookie 0, an
    // unknown cookie or a handler that was shut down.
    WaitingReq* FindAnswered(int cookie) {
        if (cookie == 0 || m_pServer == nullptr || m_pTrade == nullptr) return nullptr;
        WaitingReq* found = m_waiting.FirstUnder(cookie);
        for (WaitingReq* calling : m_inHostCall)
            if (calling != nullptr && !calling->IsIndexed() && calling->hostCookie == cookie &&
                (found == nullptr || calling->Sequence() < found->Sequence()))
                found = calling;
        return found;
    }

    // fn(waiting) for the waiting requests in arrival order.
    template <class Fn>
    void ForEachWaiting(Fn&& fn) const {
        m_waiting.ForEach(fn);
    }

    // A reply that starts as the request's header: Version and Protocol echoed, ErrCode 0, ErrDesc empty.
    static Ret ReplyTo(const Req& req) {
        Ret ret;
        static_cast<ProtoHead&>(ret) = static_cast<const ProtoHead&>(req);
        return ret;
    }
    // The reply to a host answer: ErrCode is the host's code; a code or result other than 0 gets the host's
    // text for the code, or "发送请求失败!" when there is none.
    Ret AnswerTo(const WaitingReq& waiting, INT64 err, int result) {
        Ret ret = ReplyTo(waiting.req);
        ProtoHead& head = ret;
        head.ErrCode = err;
        if (err != 0 || result != 0) {
            wchar_t text[HOST_ERR_DESC_UNITS] = L"发送请求失败!";
            if (err != 0) m_pTrade->GetErrDesc(err, text);
            text[HOST_ERR_DESC_UNITS - 1] = L'\0';
            head.ErrDesc = WideToUtf8(text);
        }
        return ret;
    }

    static void SetError(Ret& ret, INT64 code, std::string_view desc) {
        ProtoHead& head = ret;
        head.ErrCode = code;
        head.ErrDesc = desc;
    }

    // An error found before a request waits.
    void ReplyError(SOCKET socket, const Req& req, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(req);
        SetError(ret, code, desc);
        FillErrorBody(req, ret);
        SendReply(socket, ret);
    }

    // An error of a waiting request (refused by the host, timed out); the request stays where it is.
    void ReplyRecord(const WaitingReq& waiting, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(waiting.req);
        SetError(ret, code, desc);
        FillRecordBody(waiting, ret);
        SendReply(waiting.socket, ret);
    }

    // The host refused a request at the call: its request-result code mapped, or 400 "发送失败" without one.
    void ReplyRefused(const WaitingReq& waiting, int err) {
        if (err == 0) {
            ReplyRecord(waiting, kTradeErrRefused, errtext::kSendFailed);
            return;
        }
        std::string desc;
        ReplyRecord(waiting, HostResultToErrCode(err), HostResultToErrDesc(desc, err));
    }

    // Sends the reply and frees the request.
    void Finish(const WaitingReq* waiting, Ret& ret) {
        SendReply(waiting->socket, ret);
        Drop(waiting);
    }

    // Nothing goes out without a Cookie, a connection or a server.
    void SendReply(SOCKET socket, Ret& ret) {
        if (ret.Cookie == 0 || socket == INVALID_SOCKET || m_pServer == nullptr) return;
        Codec codec(nullptr, &ret);
        SendTradeReply(*m_pServer, socket, codec);
    }

    void CheckReqTimeout() {
        const std::uint32_t now = platform::GetTickCount();
        EraseIf([&](const WaitingReq& waiting) {
            if (!waiting.WaitedLonger(now, TimeoutMs()) || WaitsWithoutTimeout(waiting)) return false;
            ReplyTimedOut(waiting);
            return true;
        });
        m_waiting.StopSweepWhenIdle();
    }

    Server* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;

private:
    // Erases, in arrival order, each waiting request for which pred(waiting) holds.
    template <class Pred>
    void EraseIf(Pred&& pred) {
        m_waiting.EraseIf([&](const WaitingReq& waiting) {
            if (!pred(waiting)) return false;
            ForgetHostCall(&waiting);
            return true;
        });
    }

    // A request that goes while its host call runs is answered in that call.
    void ForgetHostCall(const WaitingReq* waiting) {
        std::replace_if(
            m_inHostCall.begin(), m_inHostCall.end(),
            [waiting](const WaitingReq* calling) { return calling == waiting; }, nullptr);
    }

    Waiting m_waiting{m_timerWnd, kSweepPeriodMs};
    std::vector<WaitingReq*>
        m_inHostCall;  // requests whose host request runs; null once answered in the call
};
