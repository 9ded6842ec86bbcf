#pragma once
// The one shape of the quote request handlers that wait for the host, written once for all of them. A
// handler keeps each request as a waiting record under its key, asks the host once for all records of a key,
// answers them together from the record it keeps per key (the result cache), keeps that record for 60 s after
// its last answer, and answers 502 to what has waited more than 10 s. Event 368 (posted to the handler's own
// message window) answers what is ready; timer 355 sweeps answers and time-outs, timer 354 expires the cache.
//
// A handler derives from CQuoteReqHandler<Handler, Traits>. Traits holds the handler's facts (key, records,
// codec, protocol, name in the time-out line, whether it looks up a stock, what becomes of an unreadable
// request, whether it keeps its cache, and the sweep period); Handler adds its steps as the hooks below and
// names those it declares in `static constexpr QuoteHooks kHooks`, which the shape checks at compile time
// (selvane/service/HandlerHooks.h). The waiting requests are kept by CWaitingRequests. Everything runs on
// the plug-in's window thread, with no locks.
//
// Hooks the shape calls on Handler (defaults here where a handler may leave them out):
//   bool AdmitRequest(Req&)                        false: drop the request without a reply (before the stock)
//   QuoteError CheckRequest(const Req&)            an error code answers the request (after the stock)
//   bool PrepareRequest(Pending&)                  the handler's own lookups or host step before the request
//                                                  is keyed; false: it answered or dropped the request
//   Key KeyOf(const Pending&)                      the waiting and cache key (default: the stock id)
//   Next OnQueued(const Key&, Pending&, bool first) the handler's host steps for a queued request (default:
//                                                  the first request of a key checks the subscription of
//                                                  Traits::kStockSubType and reads as an update does)
//   void ReplyReqData(const Pending&, const Cached&) the answer from the key's cached record (default, where
//                                                  the record is the reply: it under the request's header)
//   With Traits::kSharesReplyText (Cached then compares with ==), in place of ReplyReqData:
//   bool WriteReplyText(const Pending&, const Cached&, std::string&) the answer's text, made of the request
//                                                  and the record alone; false: none is sent
//   bool SameReply(const Req&, const Req&)         true when the two requests' answers from one cached
//                                                  record are the same text (they read the same fields)
//   bool ReadOnUpdate(const Key&, INT64 stockId)   a host update's read; true: answer what waits
//   bool ReadForPass(const Key&, const Pending&)   a waiting key without a cached record, on every pass
//                                                  that answers: true once it cached its record (default:
//                                                  no read, the key keeps waiting)
//   void OnTimedOut(const Pending&)                before the 502: the debug line (default: name, market
//                                                  and code) and any host step
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/TickCount.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/PendingReqInfo.h"
#include "selvane/quote/QuoteReply.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/HandlerHooks.h"
#include "selvane/service/ProtocolTable.h"
#include "selvane/service/StockIDCache.h"
#include "selvane/service/WaitingRequests.h"

class CPluginQuoteServer;

// An error answer decided by a handler; code 0 means none.
struct QuoteError {
    INT64 code = 0;
    std::string_view text;
};

// What becomes of a request whose header or body does not read.
enum class UnreadableRequest {
    AnswerAsRead,            // 404 under the header as far as it was read
    AnswerUnderOwnProtocol,  // 404 with the handler's own Protocol
    Drop,                    // no reply
};

// The hooks a handler may declare (see the list above), for its kHooks.
enum class QuoteHook {
    AdmitRequest,
    CheckRequest,
    PrepareRequest,
    KeyOf,
    OnQueued,
    ReplyReqData,
    WriteReplyText,
    SameReply,
    ReadOnUpdate,
    ReadForPass,
    OnTimedOut,
};
// OnTimedOut is the last hook.
inline constexpr std::size_t kQuoteHookCount = static_cast<std::size_t>(QuoteHook::OnTimedOut) + 1;
using QuoteHooks = HookSet<QuoteHook>;

// Defaults of the handler facts; a handler's traits derive from it and replace what differs.
struct QuoteShapeTraits {
    using Key = INT64;
    static constexpr bool kNeedsStock = true;  // resolves (Market, StockCode) to a stock id
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerAsRead;
    static constexpr bool kAnswerOtherProtocol =
        false;  // a request that names another Protocol is answered 404 with the handler's
    static constexpr bool kKeepsCache =
        true;  // false: a cached record serves only the answers it was read for
    static constexpr UINT kTimeoutSweepMs = 500;  // 0: no sweep, every request is answered on its event 368
    static constexpr bool kSharesReplyText =
        false;  // true: waiting requests that ask the same get the one text written for the first of them
};

template <class Handler, class Traits>
class CQuoteReqHandler : public CTimerWndInterface, public CMsgHandlerEventInterface {
    // As many as a burst of pipelined requests on a few connections keeps waiting.
    static constexpr std::size_t kKeptRecords = 256;

public:
    using Key = typename Traits::Key;
    using Req = typename Traits::Req;
    using Ret = typename Traits::Ret;
    using Cached = typename Traits::Cached;
    using Codec = typename Traits::Codec;
    using Waiting = CWaitingRequests<PendingReqInfo<Req>, Key, kKeptRecords>;
    using Pending = typename Waiting::Entry;
    using Protocols = typename Traits::Protocols;  // the rows the handler serves and writes

    static constexpr int TIMER_EVENT_REQ_TIMEOUT = Waiting::kSweepTimerEvent;
    static constexpr int TIMER_EVENT_CACHE_EXPIRE = 354;
    static constexpr int MSG_EVENT_REPLY_READY = 368;
    static constexpr std::uint32_t kRequestTimeoutMs = 10000;  // older than this: 502
    static constexpr std::uint32_t kCacheLifeMs = 60000;       // after the last answer
    static constexpr UINT kCacheSweepMs = 50;

    CQuoteReqHandler() = default;
    CQuoteReqHandler(const CQuoteReqHandler&) = delete;
    CQuoteReqHandler& operator=(const CQuoteReqHandler&) = delete;
    ~CQuoteReqHandler() override {
        RequireHooksAsNamed<CQuoteReqHandler, QuoteHook, kQuoteHookCount>();
        UnInit();
    }

    void Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData) {
        if (IsInitialised() || owner == nullptr || quoteData == nullptr) return;
        m_pOwner = owner;
        m_pQuoteData = quoteData;
        m_timerWnd.m_pTimerInterface = this;
        m_timerWnd.Create();
        m_msgHandler.m_pEventInterface = this;
        m_msgHandler.CreateMsgWnd();
    }

    // Drops every waiting request without a reply.
    void UnInit() {
        if (!IsInitialised()) return;
        m_pOwner = nullptr;
        m_pQuoteData = nullptr;
        m_timerWnd.Destroy();
        m_msgHandler.DestroyWindow();
        m_cacheTimerRunning = false;
        m_waiting.Clear();
        m_cache.clear();
        m_sharedText.clear();
        m_answerTime.clear();
    }

    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != Traits::kProtocol || socket == INVALID_SOCKET || !IsInitialised()) return;
        std::unique_ptr<Pending> pending = m_waiting.NewRecord();
        pending->socket = socket;
        pending->arrival = platform::GetTickCount();
        Req& req = pending->request;
        Codec codec(&req, nullptr);
        if (!codec.ParseReqJson(request)) {
            if constexpr (Traits::kUnreadable == UnreadableRequest::Drop) return;
            if constexpr (Traits::kUnreadable == UnreadableRequest::AnswerUnderOwnProtocol)
                req.Protocol = Traits::kProtocol;
            ReplyReqError(*pending, 404, errtext::kBadParameters);
            return;
        }
        if (req.Protocol != Traits::kProtocol) {
            if constexpr (Traits::kAnswerOtherProtocol) {
                req.Protocol = Traits::kProtocol;
                ReplyReqError(*pending, 404, errtext::kBadParameters);
            }
            return;
        }
        if (!Self().AdmitRequest(req)) return;
        if constexpr (Traits::kNeedsStock) {
            pending->stockId = CStockIDCache::GetStockID(req.StockCode.c_str(), req.Market);
            if (pending->stockId == 0) {
                ReplyReqError(*pending, 402, errtext::kStockNotFound);
                return;
            }
        }
        if (const QuoteError error = Self().CheckRequest(req); error.code != 0) {
            ReplyReqError(*pending, error.code, error.text);
            return;
        }
        if (!Self().PrepareRequest(*pending)) return;
        const Key key = Self().KeyOf(*pending);
        const bool first = !m_waiting.HasUnder(key);
        Pending& queued = m_waiting.Add(std::move(pending), key);
        switch (Self().OnQueued(key, queued, first)) {
            case Next::AnswerSoon:
                PostReplyReady();
                break;
            case Next::AnswerNow:
                ReplyAllReadyReq();
                break;
            case Next::Wait:
                break;
            case Next::Done:
                return;
        }
        m_waiting.StartSweep();
    }

    // The connection's waiting requests go without a reply.
    void NotifySocketClosed(SOCKET socket) {
        m_waiting.ForEachIndexValue([&](const Key& key) {
            m_waiting.EraseIfUnder(key,
                                   [socket](const Pending& pending) { return pending.socket == socket; });
            if (!m_waiting.HasUnder(key)) KeepCacheExpiring(key);
        });
    }

    void OnTimeEvent(int event) override {
        const auto batch = BatchSends(m_pOwner);
        if (event == TIMER_EVENT_CACHE_EXPIRE) {
            CheckCacheExpire();
        } else if (event == TIMER_EVENT_REQ_TIMEOUT) {
            CheckReqTimeout();
        }
    }

    void OnMsgEvent(int event, int, int) override {
        if (event != MSG_EVENT_REPLY_READY) return;
        const auto batch = BatchSends(m_pOwner);
        ReplyAllReadyReq();
    }

    // The host's update of a stock (handlers keyed by stock id); the server argument is not used.
    void OnQuoteDataUpdate(CPluginQuoteServer*, INT64 stockId) {
        RefreshWatched(stockId, stockId, Traits::kStockSubType);
    }

    // Whether the hook is as Handler::kHooks names it: a named hook Handler's own, of exactly the form the
    // shape calls; any other the default here (or absent, where there is none).
    template <QuoteHook kHook>
    static consteval bool HookAsNamedBy() {
        using H = Handler;
        using Shape = CQuoteReqHandler;
        const bool named = H::kHooks.Has(kHook);
        if constexpr (kHook == QuoteHook::AdmitRequest) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::AdmitRequest), decltype(&Shape::AdmitRequest)>;
                },
                requires { static_cast<bool (H::*)(Req&)>(&H::AdmitRequest); });
        } else if constexpr (kHook == QuoteHook::CheckRequest) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::CheckRequest), decltype(&Shape::CheckRequest)>;
                },
                requires { static_cast<QuoteError (H::*)(const Req&)>(&H::CheckRequest); });
        } else if constexpr (kHook == QuoteHook::PrepareRequest) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::PrepareRequest), decltype(&Shape::PrepareRequest)>;
                },
                requires { static_cast<bool (H::*)(Pending&)>(&H::PrepareRequest); });
        } else if constexpr (kHook == QuoteHook::KeyOf) {
            return HookAsNamed(
                named, requires { requires std::is_same_v<decltype(&H::KeyOf), decltype(&Shape::KeyOf)>; },
                requires { static_cast<Key (H::*)(const Pending&)>(&H::KeyOf); });
        } else if constexpr (kHook == QuoteHook::OnQueued) {
            return HookAsNamed(
                named,
                requires { requires std::is_same_v<decltype(&H::OnQueued), decltype(&Shape::OnQueued)>; },
                requires { static_cast<Next (H::*)(const Key&, Pending&, bool)>(&H::OnQueued); });
        } else if constexpr (kHook == QuoteHook::ReplyReqData) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::ReplyReqData), decltype(&Shape::ReplyReqData)>;
                },
                requires { static_cast<void (H::*)(const Pending&, const Cached&)>(&H::ReplyReqData); });
        } else if constexpr (kHook == QuoteHook::WriteReplyText) {
            return HookAsNamed(
                named, !requires { &H::WriteReplyText; },
                requires {
                    static_cast<bool (H::*)(const Pending&, const Cached&, std::string&)>(&H::WriteReplyText);
                });
        } else if constexpr (kHook == QuoteHook::SameReply) {
            return HookAsNamed(
                named, !requires { &H::SameReply; },
                requires { static_cast<bool (*)(const Req&, const Req&)>(&H::SameReply); });
        } else if constexpr (kHook == QuoteHook::ReadOnUpdate) {
            return HookAsNamed(
                named, !requires { &H::ReadOnUpdate; },
                requires { static_cast<bool (H::*)(const Key&, INT64)>(&H::ReadOnUpdate); });
        } else if constexpr (kHook == QuoteHook::ReadForPass) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::ReadForPass), decltype(&Shape::ReadForPass)>;
                },
                requires { static_cast<bool (H::*)(const Key&, const Pending&)>(&H::ReadForPass); });
        } else {
            static_assert(kHook == QuoteHook::OnTimedOut);
            return HookAsNamed(
                named,
                requires { requires std::is_same_v<decltype(&H::OnTimedOut), decltype(&Shape::OnTimedOut)>; },
                requires { static_cast<void (H::*)(const Pending&)>(&H::OnTimedOut); });
        }
    }

protected:
    // What SetQuoteReqData does once the handler's steps have run.
    enum class Next {
        AnswerSoon,  // post event 368, then the time-out sweep
        AnswerNow,   // answer what is ready at once, then the time-out sweep
        Wait,        // the time-out sweep only
        Done,        // the request was answered or dropped
    };

    static constexpr QuoteHooks kHooks{};

    bool AdmitRequest(Req&) { return true; }
    QuoteError CheckRequest(const Req&) { return {}; }
    bool PrepareRequest(Pending&) { return true; }
    bool ReadForPass(const Key&, const Pending&) { return false; }
    void OnTimedOut(const Pending& pending) { WriteTimeoutLine(pending.request); }
    Key KeyOf(const Pending& pending) { return pending.stockId; }
    void ReplyReqData(const Pending& pending, const Cached& cached) {
        static_assert(std::is_same_v<Cached, Ret>,
                      "a handler whose cached record is no reply answers itself");
        Ret reply = cached;
        StampHead(reply, pending.request);
        SendReply(pending, reply);
    }
    Next OnQueued(const Key& key, Pending& pending, bool first) {
        if (first) {
            if (!RequireSubscription(key, pending.stockId, Traits::kStockSubType)) return Next::Done;
            Self().ReadOnUpdate(key, pending.stockId);
        }
        return Next::AnswerSoon;
    }

    bool IsInitialised() const { return m_pOwner != nullptr && m_pQuoteData != nullptr; }
    CPluginQuoteServer* Owner() const { return m_pOwner; }
    IHostQuoteData* QuoteData() const { return m_pQuoteData; }
    const Cached* FindCache(const Key& key) const {
        const auto it = m_cache.find(key);
        return it == m_cache.end() ? nullptr : &it->second;
    }
    Cached& CacheOf(const Key& key) { return m_cache[key]; }

    void ReplyReqError(const Pending& pending, INT64 code, std::string_view text) {
        if (!IsInitialised()) return;
        SendQuoteError<Codec, Ret>(m_pOwner, pending.socket, pending.request, code, text);
    }

    void SendReply(const Pending& pending, Ret& ret) {
        if (IsInitialised()) SendQuoteReply<Codec>(m_pOwner, pending.socket, ret);
    }

    // The reply a codec set up by the handler writes (for its own settings, such as wanted fields).
    void SendReply(const Pending& pending, const Ret& ret, Codec& codec) {
        if (IsInitialised()) SendCodecReply(m_pOwner, pending.socket, ret.Protocol, codec);
    }

    // Answers every waiting request of the key with the error and forgets them.
    void FailKey(const Key& key, INT64 code, std::string_view text) {
        m_waiting.ForEachUnder(key, [&](const Pending& pending) { ReplyReqError(pending, code, text); });
        m_waiting.EraseUnder(key);
    }

    // False (after answering the key 407) when no connection holds that kind of subscription for the stock.
    bool RequireSubscription(const Key& key, INT64 stockId, int stockSubType) {
        if (m_pQuoteData->IsStockSubscribed(stockId, stockSubType)) return true;
        FailKey(key, 407, errtext::kStockNotSubscribed);
        return false;
    }

    // A host update of a key that a request waits for or that is cached: read it again and answer.
    void RefreshWatched(const Key& key, INT64 stockId, int stockSubType) {
        if (stockId == 0 || !IsInitialised() || !m_pQuoteData->IsStockSubscribed(stockId, stockSubType))
            return;
        if (!m_waiting.HasUnder(key) && !m_cache.contains(key)) return;
        if (Self().ReadOnUpdate(key, stockId)) PostReplyReady();
    }

    // Whether pred(pending) holds for some waiting request.
    template <class Pred>
    bool AnyWaiting(Pred&& pred) const {
        bool found = false;
        m_waiting.ForEachFiled([&](const Key&, const Pending& pending) { found = found || pred(pending); });
        return found;
    }

    // fn(key, pending) for every waiting request that holds the pull cookie; a cookie of 0 matches nothing.
    template <class Fn>
    void ForEachWaitingWithCookie(int cookie, Fn&& fn) {
        if (cookie == 0 || !IsInitialised()) return;
        m_waiting.ForEachFiled([&](const Key& key, Pending& pending) {
            if (pending.cookie == cookie) fn(key, pending);
        });
    }

    // The host's date and time text of a time value in the stock's market.
    std::wstring DateTimeText(INT64 stockId, int timeValue) const {
        return HostTimeText(*m_pQuoteData, &IHostQuoteData::FormatDateTimeText, stockId, timeValue);
    }

    // One event answers everything ready; the handler window posts no second one while the first waits.
    void PostReplyReady() { m_msgHandler.PostEvent(MSG_EVENT_REPLY_READY); }

    void ReplyAllReadyReq() {
        const std::uint32_t now = platform::GetTickCount();
        m_waiting.ForEachIndexValue([&](const Key& key) {
            auto cached = m_cache.find(key);
            if (cached == m_cache.end() && Self().ReadForPass(key, *m_waiting.FirstUnder(key)))
                cached = m_cache.find(key);
            if (cached == m_cache.end()) return;
            if constexpr (Traits::kSharesReplyText) {
                ReplySharingText(key, cached->second);
            } else {
                m_waiting.ForEachUnder(
                    key, [&](const Pending& pending) { Self().ReplyReqData(pending, cached->second); });
            }
            if constexpr (Traits::kKeepsCache) {
                StampAnswerTime(key, now);
            } else {
                m_sharedText.erase(key);
                m_cache.erase(cached);
            }
            m_waiting.EraseUnder(key);
        });
        m_waiting.StopSweepWhenIdle();
    }

    static void WriteTimeoutLine(const Req& req) {
        std::string line = std::string(Traits::kName) + " req timeout";
        if constexpr (requires {
                          req.Market;
                          req.StockCode;
                      })
            line += ", market=" + std::to_string(req.Market) + ", code=" + req.StockCode;
        platform::OutputDebugString(line.c_str());
    }

private:
    // The reply text last written for a key's cached record (handlers that share reply texts).
    struct SharedText {
        bool written = false;  // text answers request from source
        Req request;
        Cached source;
        std::string text;
    };

    Handler& Self() { return static_cast<Handler&>(*this); }

    // A key's requests in arrival order; a request that asks what the one before it asked gets the text
    // written for that one, so a burst of equal requests costs one reply's writing. The last text is kept
    // with the record it was written from, so that the next pass writes nothing while the host's record
    // reads the same and the requests ask the same.
    void ReplySharingText(const Key& key, const Cached& cached) {
        if (!IsInitialised()) return;
        SharedText& shared = m_sharedText[key];
        if (shared.source != cached) {
            shared.source = cached;
            shared.written = false;
        }
        m_waiting.ForEachUnder(key, [&](const Pending& pending) {
            if (!shared.written || !Self().SameReply(shared.request, pending.request)) {
                shared.written = Self().WriteReplyText(pending, cached, shared.text);
                if (!shared.written) return;
                shared.request = pending.request;
            }
            SendQuoteText(m_pOwner, pending.socket, shared.text);
        });
        if (shared.text.capacity() > kKeptReplyRoom) m_sharedText.erase(key);
    }

    void CheckReqTimeout() {
        if (!m_waiting.empty()) {
            ReplyAllReadyReq();
            const std::uint32_t now = platform::GetTickCount();
            m_waiting.ForEachIndexValue([&](const Key& key) {
                m_waiting.EraseIfUnder(key, [&](const Pending& pending) { return TimeOut(pending, now); });
            });
        }
        m_waiting.StopSweepWhenIdle();
    }

    // True (after the debug line and the 502) when the request has waited too long.
    bool TimeOut(const Pending& pending, std::uint32_t now) {
        if (now - pending.arrival <= kRequestTimeoutMs) return false;
        Self().OnTimedOut(pending);
        ReplyReqError(pending, 502, errtext::kRequestTimeout);
        return true;
    }

    // A key that requests still wait for keeps its answer time, so its cached record always expires.
    void CheckCacheExpire() {
        const std::uint32_t now = platform::GetTickCount();
        for (auto it = m_answerTime.begin(); it != m_answerTime.end();) {
            if (m_waiting.HasUnder(it->first) || now - it->second <= kCacheLifeMs) {
                ++it;
                continue;
            }
            m_cache.erase(it->first);
            m_sharedText.erase(it->first);
            it = m_answerTime.erase(it);
        }
        if (m_answerTime.empty() && m_cacheTimerRunning) {
            m_timerWnd.StopTimer(TIMER_EVENT_CACHE_EXPIRE);
            m_cacheTimerRunning = false;
        }
    }

    void StampAnswerTime(const Key& key, std::uint32_t now) {
        m_answerTime[key] = now;
        if (!m_cacheTimerRunning)
            m_cacheTimerRunning = m_timerWnd.StartTimer(kCacheSweepMs, TIMER_EVENT_CACHE_EXPIRE);
    }

    // A record read for requests that went away unanswered still expires.
    void KeepCacheExpiring(const Key& key) {
        if (m_cache.contains(key) && !m_answerTime.contains(key))
            StampAnswerTime(key, platform::GetTickCount());
    }

    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    bool m_cacheTimerRunning = false;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;
    Waiting m_waiting{m_timerWnd, Traits::kTimeoutSweepMs};  // by key, in arrival order per key
    std::map<Key, Cached> m_cache;
    std::map<Key, SharedText> m_sharedText;     // erased with the key's cached record
    std::map<Key, std::uint32_t> m_answerTime;  // GetTickCount of the key's last answer
};
