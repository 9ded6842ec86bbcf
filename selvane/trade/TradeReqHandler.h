#pragma once
// The one shape of the trade request handlers (unlock, place, change and set-status, the queries): the
// list of requests that wait for the host, each found again by the cookie of its own host request; the
// 500 ms sweep that answers 502 "协议超时" to requests older than the time-out; the unlock check; the
// silent end of a request whose Cookie is 0 or whose Protocol is not the handler's; the error-text rule of
// host answers; and the reply sender, which never sends a reply whose Cookie is 0. Window thread.
//
// The waiting requests are kept by CWaitingRequests in arrival order and filed under their host cookie
// once the host has accepted them, so that an answer finds its request without walking all of them (a
// pipelining client keeps a thousand in flight). A request queued before its host call is also found while
// that call runs, for a host that answers inside the call. Finished records and their entries are kept for
// the next requests (up to kKeptSpares of each), so that a request in steady flow allocates none of them.
//
// A handler derives from CTradeReqHandler<itself, market, its row of the protocol table, flags> (the row
// gives the protocol, the codec and the records) and provides
//   void FillErrorBody(const Req&, Ret&) const;          // body of the errors found before a record exists
//   void FillRecordBody(const PendingReqInfo&, Ret&) const;  // body of refusals and time-outs
// and may replace
//   bool NeedsUnlock(const Req&) const;                  // default: the market's rule for the EnvType
//   bool IsReady() const;                                // default: server and trade are set
//   bool WaitsWithoutTimeout(const PendingReqInfo&) const;  // default: false
//   void ReplyTimedOut(const PendingReqInfo&);           // default: 502 "协议超时"
//   static constexpr std::int32_t kTimeoutMs;            // default: 8000
// It names the hooks it declares in `static constexpr TradeHooks kHooks`, which the shape checks at compile
// time (selvane/service/HandlerHooks.h).
#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/Utf8.h"
#include "platform/TickCount.h"
#include "platform/WinTypes.h"
#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/MsgHandlerEventInterface.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/frame/TimerWndInterface.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HandlerHooks.h"
#include "selvane/service/HostResult.h"
#include "selvane/service/ProtocolTable.h"
#include "selvane/service/WaitingRequests.h"
#include "selvane/trade/Manage_SecurityNum.h"
#include "selvane/trade/TradeServerBase.h"

// A handler whose waiting requests carry nothing beyond the shape's fields.
struct NoReqFlags {};

inline constexpr INT64 kTradeErrRefused = 400;
inline constexpr INT64 kTradeErrBadParameters = 404;
inline constexpr INT64 kTradeErrTimeout = 502;

// The hooks a trade handler declares (see the list above), for its kHooks.
enum class TradeHook {
    FillErrorBody,
    FillRecordBody,
    NeedsUnlock,
    IsReady,
    WaitsWithoutTimeout,
    ReplyTimedOut,
    TimeoutMs,
};
// TimeoutMs is the last hook.
inline constexpr std::size_t kTradeHookCount = static_cast<std::size_t>(TradeHook::TimeoutMs) + 1;
using TradeHooks = HookSet<TradeHook>;

// One request that waits for the host: the fields of the shape and the handler's flags.
template <class Req, class Flags>
struct TradeReqRecord {
    SOCKET socket = INVALID_SOCKET;
    std::uint32_t arrival = 0;    // tick count when it arrived
    std::int32_t hostCookie = 0;  // written by the host request; 0 until then
    Req req;
    Flags flags;
};

// Req may be a record derived from the row's request record.
template <class Derived, class Market, class Row, class Flags = NoReqFlags, class Req = typename Row::Req>
class CTradeReqHandler : public CTimerWndInterface, public CMsgHandlerEventInterface {
    // As many as a pipelining client at its most keeps in flight on each of several connections.
    static constexpr std::size_t kKeptSpares = 1024;
    using Waiting = CWaitingRequests<TradeReqRecord<Req, Flags>, std::int32_t, kKeptSpares>;

public:
    using Trade = typename Market::Trade;
    using Server = CTradeServerBase<Market>;
    using Ret = typename Row::Ret;
    using Codec = typename Row::Codec;
    using Protocols = ProtocolRows<Row>;
    // A waiting request, found again by the cookie of its own host request.
    using PendingReqInfo = typename Waiting::Entry;

    static constexpr int kProtocol = Row::kProtocol;
    static constexpr int TIMER_EVENT_REQ_TIMEOUT = Waiting::kSweepTimerEvent;
    static constexpr UINT kSweepPeriodMs = 500;
    static constexpr std::int32_t kTimeoutMs = 8000;

    // What became of a host request made for a queued record.
    enum class HostAsk { Accepted, Refused, AnsweredInCall };

    CTradeReqHandler() = default;
    CTradeReqHandler(const CTradeReqHandler&) = delete;
    CTradeReqHandler& operator=(const CTradeReqHandler&) = delete;
    ~CTradeReqHandler() override {
        RequireHooksAsNamed<CTradeReqHandler, TradeHook, kTradeHookCount>();
        UnInit();
    }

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
        EraseIf([socket](const Record& record) { return record.socket == socket; });
    }

    void OnTimeEvent(int nEventID) override {
        if (nEventID == TIMER_EVENT_REQ_TIMEOUT) CheckReqTimeout();
    }
    void OnMsgEvent(int, int, int) override {}

    // Whether the hook is as Derived::kHooks names it: a named hook Derived's own, of exactly the form the
    // shape calls; any other the default here (or absent, where there is none).
    template <TradeHook kHook>
    static consteval bool HookAsNamedBy() {
        using D = Derived;
        using Shape = CTradeReqHandler;
        const bool named = D::kHooks.Has(kHook);
        if constexpr (kHook == TradeHook::FillErrorBody) {
            return HookAsNamed(
                named, !requires { &D::FillErrorBody; },
                requires { static_cast<void (D::*)(const Req&, Ret&) const>(&D::FillErrorBody); });
        } else if constexpr (kHook == TradeHook::FillRecordBody) {
            return HookAsNamed(
                named, !requires { &D::FillRecordBody; },
                requires {
                    static_cast<void (D::*)(const PendingReqInfo&, Ret&) const>(&D::FillRecordBody);
                });
        } else if constexpr (kHook == TradeHook::NeedsUnlock) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&D::NeedsUnlock), decltype(&Shape::NeedsUnlock)>;
                },
                requires { static_cast<bool (D::*)(const Req&) const>(&D::NeedsUnlock); });
        } else if constexpr (kHook == TradeHook::IsReady) {
            return HookAsNamed(
                named,
                requires { requires std::is_same_v<decltype(&D::IsReady), decltype(&Shape::IsReady)>; },
                requires { static_cast<bool (D::*)() const>(&D::IsReady); });
        } else if constexpr (kHook == TradeHook::WaitsWithoutTimeout) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&D::WaitsWithoutTimeout),
                                            decltype(&Shape::WaitsWithoutTimeout)>;
                },
                requires { static_cast<bool (D::*)(const PendingReqInfo&) const>(&D::WaitsWithoutTimeout); });
        } else if constexpr (kHook == TradeHook::ReplyTimedOut) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&D::ReplyTimedOut), decltype(&Shape::ReplyTimedOut)>;
                },
                requires { static_cast<void (D::*)(const PendingReqInfo&)>(&D::ReplyTimedOut); });
        } else {
            static_assert(kHook == TradeHook::TimeoutMs);
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<HookAddress<&D::kTimeoutMs>, HookAddress<&Shape::kTimeoutMs>>;
                },
                requires { requires std::is_same_v<decltype(D::kTimeoutMs), const std::int32_t>; });
        }
    }

protected:
    using Record = PendingReqInfo;

    static constexpr TradeHooks kHooks{};

    Derived& Self() { return static_cast<Derived&>(*this); }

    // Defaults the handlers may replace.
    bool NeedsUnlock(const Req& req) const { return Market::NeedsUnlock(req.EnvType); }
    bool IsReady() const { return m_pServer != nullptr && m_pTrade != nullptr; }
    bool WaitsWithoutTimeout(const Record&) const { return false; }
    void ReplyTimedOut(const Record& record) {
        ReplyRecord(record, kTradeErrTimeout, errtext::kProtocolTimeout);
    }

    // The common start of a request: the handler's own protocol on an open connection of a ready handler;
    // the header and the body read; the unlock check; the silent end of a Cookie of 0 or of a foreign
    // Protocol. Returns the new record, not yet waiting, or null when the request has ended.
    std::unique_ptr<Record> AcceptRequest(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != kProtocol || socket == INVALID_SOCKET || !Self().IsReady()) return nullptr;
        std::unique_ptr<Record> record = m_waiting.NewRecord();
        record->socket = socket;
        record->arrival = platform::GetTickCount();
        Req& req = record->req;
        Codec codec(&req);
        // The reply to a header that does not read would carry Cookie 0, so it is never sent.
        if (!CProtoParseBase::ParseReqHead(request, req)) return nullptr;
        codec.ParseReqBody(request, req);
        if (Self().NeedsUnlock(req) && !Manage_SecurityNum::GetInstance()->IsSocketUnlocked(socket)) {
            ReplyError(socket, req, kTradeErrRefused, errtext::kUnlockAgain);
            return nullptr;
        }
        if (req.Protocol != kProtocol || req.Cookie == 0) return nullptr;
        return record;
    }

    // Appends the record to the waiting list; it is found by its cookie once Waits has filed it.
    Record* Queue(std::unique_ptr<Record> record) { return &m_waiting.Add(std::move(record)); }

    // The host accepted a queued record: it waits for its answer under the cookie the host wrote.
    void Waits(Record& record) {
        if (record.hostCookie != 0) m_waiting.File(record, record.hostCookie);
        m_waiting.StartSweep();
    }

    // The host request of a record queued before it (call returns whether the host accepted); an answer
    // the host gives inside the call finds the record. An accepted record waits. A record answered inside
    // the call is gone when this returns.
    template <class Call>
    HostAsk AskHostFor(Record& record, Call&& call) {
        m_inHostCall.push_back(&record);
        const bool accepted = call();
        const bool answered = m_inHostCall.back() == nullptr;
        m_inHostCall.pop_back();
        if (answered) return HostAsk::AnsweredInCall;
        if (!accepted) return HostAsk::Refused;
        Waits(record);
        return HostAsk::Accepted;
    }

    // Removes and frees a waiting record.
    void Drop(const Record* record) {
        ForgetHostCall(record);
        m_waiting.Erase(*record);
    }

    // The first waiting record, in list order, whose host cookie is the answer's; null for cookie 0, an
    // unknown cookie or a handler that was shut down.
    Record* FindAnswered(int cookie) {
        if (cookie == 0 || m_pServer == nullptr || m_pTrade == nullptr) return nullptr;
        Record* found = m_waiting.FirstUnder(cookie);
        for (Record* calling : m_inHostCall)
            if (calling != nullptr && !calling->IsIndexed() && calling->hostCookie == cookie &&
                (found == nullptr || calling->Arrival() < found->Arrival()))
                found = calling;
        return found;
    }

    // fn(record) for the waiting records in list order.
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
    Ret AnswerTo(const Record& record, INT64 err, int result) {
        Ret ret = ReplyTo(record.req);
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

    // An error found before a record exists.
    void ReplyError(SOCKET socket, const Req& req, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(req);
        SetError(ret, code, desc);
        Self().FillErrorBody(req, ret);
        SendReply(socket, ret);
    }

    // An error of a record (refused by the host, timed out); the record stays where it is.
    void ReplyRecord(const Record& record, INT64 code, std::string_view desc) {
        Ret ret = ReplyTo(record.req);
        SetError(ret, code, desc);
        Self().FillRecordBody(record, ret);
        SendReply(record.socket, ret);
    }

    // The host refused a request at the call: its request-result code mapped, or 400 "发送失败" without one.
    void ReplyRefused(const Record& record, int err) {
        if (err == 0) {
            ReplyRecord(record, kTradeErrRefused, errtext::kSendFailed);
            return;
        }
        std::string desc;
        ReplyRecord(record, HostResultToErrCode(err), HostResultToErrDesc(desc, err));
    }

    // Sends the reply and frees the record.
    void Finish(const Record* record, Ret& ret) {
        SendReply(record->socket, ret);
        Drop(record);
    }

    // Nothing goes out without a Cookie, a connection or a server.
    void SendReply(SOCKET socket, Ret& ret) {
        if (ret.Cookie == 0 || socket == INVALID_SOCKET || m_pServer == nullptr) return;
        Codec codec(nullptr, &ret);
        m_pServer->SendReply(socket, codec);
    }

    void CheckReqTimeout() {
        const std::uint32_t now = platform::GetTickCount();
        EraseIf([&](const Record& record) {
            // The difference is signed, so that a tick count that wraps does not time everything out.
            const auto age = static_cast<std::int32_t>(now - record.arrival);
            if (age <= Derived::kTimeoutMs || Self().WaitsWithoutTimeout(record)) return false;
            Self().ReplyTimedOut(record);
            return true;
        });
        m_waiting.StopSweepWhenIdle();
    }

    Server* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;

private:
    // Erases, in list order, each waiting record for which pred(record) holds.
    template <class Pred>
    void EraseIf(Pred&& pred) {
        m_waiting.EraseIf([&](const Record& record) {
            if (!pred(record)) return false;
            ForgetHostCall(&record);
            return true;
        });
    }

    // A record that goes while its host call runs is answered in that call.
    void ForgetHostCall(const Record* record) {
        std::replace_if(
            m_inHostCall.begin(), m_inHostCall.end(),
            [record](const Record* calling) { return calling == record; }, nullptr);
    }

    Waiting m_waiting{m_timerWnd, kSweepPeriodMs};
    std::vector<Record*> m_inHostCall;  // records whose host request runs; null once answered in the call
};
