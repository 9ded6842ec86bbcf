#pragma once
// The one shape of the quote request handlers that wait for the host, written once for all of them. A
// handler keeps each request as a waiting record under its key, asks the host once for all records of a key,
// answers them together from the record it keeps per key (the result cache), keeps that record for 60 s after
// its last answer, and answers 502 to what has waited more than 10 s. Event 368 (posted to the handler's own
// message window) answers what is ready; timer 355 sweeps answers and time-outs, timer 354 expires the cache.
//
// A handler derives from CQuoteReqHandler<Handler, Traits>. Traits holds the handler's facts (key, records,
// codec, protocol, name in the time-out line, whether it looks up a stock, answers unreadable requests, keeps
// its cache, and the sweep period); Handler adds its steps as the hooks below. Everything runs on the
// plug-in's window thread, with no locks.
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

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/TickCount.h"
#include "selvane/frame/MsgHandler.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/quote/HostItems.h"
#include "selvane/quote/PendingReqInfo.h"
#include "selvane/quote/QuoteReply.h"
#include "selvane/service/ErrorReply.h"
#include "selvane/service/StockIDCache.h"

class CPluginQuoteServer;

// An error answer decided by a handler; code 0 means none.
struct QuoteError {
    INT64 code = 0;
    std::string_view text;
};

// Defaults of the handler facts; a handler's traits derive from it and replace what differs.
struct QuoteShapeTraits {
    using Key = INT64;
    static constexpr bool kNeedsStock = true;  // resolves (Market, StockCode) to a stock id
    static constexpr bool kAnswerUnreadable =
        false;                                      // an unreadable request is answered with its Protocol set
    static constexpr bool kDropUnreadable = false;  // true: an unreadable request gets no reply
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
public:
    using Key = typename Traits::Key;
    using Req = typename Traits::Req;
    using Ret = typename Traits::Ret;
    using Cached = typename Traits::Cached;
    using Codec = typename Traits::Codec;
    using Pending = PendingReqInfo<Req>;

    static constexpr int TIMER_EVENT_REQ_TIMEOUT = 355;
    static constexpr int TIMER_EVENT_CACHE_EXPIRE = 354;
    static constexpr int MSG_EVENT_REPLY_READY = 368;
    static constexpr std::uint32_t kRequestTimeoutMs = 10000;  // older than this: 502
    static constexpr std::uint32_t kCacheLifeMs = 60000;       // after the last answer
    static constexpr UINT kCacheSweepMs = 50;

    CQuoteReqHandler() = default;
    CQuoteReqHandler(const CQuoteReqHandler&) = delete;
    CQuoteReqHandler& operator=(const CQuoteReqHandler&) = delete;
    ~CQuoteReqHandler() override { UnInit(); }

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
        m_timeoutTimerRunning = false;
        m_waiting.clear();
        m_spareEntry = {};
        m_sparePending.clear();
        m_cache.clear();
        m_sharedText.clear();
        m_answerTime.clear();
    }

    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != Traits::kProtocol || socket == INVALID_SOCKET || !IsInitialised()) return;
        std::unique_ptr<Pending> pending = NewPending();
        pending->socket = socket;
        pending->arrival = platform::GetTickCount();
        Req& req = pending->request;
        Codec codec(&req, nullptr);
        if (!codec.ParseReqJson(request)) {
            if constexpr (Traits::kDropUnreadable) return;
            if constexpr (Traits::kAnswerUnreadable) req.Protocol = Traits::kProtocol;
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
        PendingList& waiting = WaitingOf(key);
        const bool first = waiting.empty();
        Pending& queued = *waiting.emplace_back(std::move(pending));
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
        StartTimeoutSweep();
    }

    // The connection's waiting requests go without a reply.
    void NotifySocketClosed(SOCKET socket) {
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            std::erase_if(it->second, [socket](const auto& pending) { return pending->socket == socket; });
            if (!it->second.empty()) {
                ++it;
                continue;
            }
            KeepCacheExpiring(it->first);
            it = m_waiting.erase(it);
        }
    }

    void OnTimeEvent(int event) override {
        const QuoteReplyBatch batch(m_pOwner);
        if (event == TIMER_EVENT_CACHE_EXPIRE) {
            CheckCacheExpire();
        } else if (event == TIMER_EVENT_REQ_TIMEOUT) {
            CheckReqTimeout();
        }
    }

    void OnMsgEvent(int event, int, int) override {
        if (event != MSG_EVENT_REPLY_READY) return;
        const QuoteReplyBatch batch(m_pOwner);
        ReplyAllReadyReq();
    }

    // The host's update of a stock (handlers keyed by stock id); the server argument is not used.
    void OnQuoteDataUpdate(CPluginQuoteServer*, INT64 stockId) {
        RefreshWatched(stockId, stockId, Traits::kStockSubType);
    }

protected:
    // What SetQuoteReqData does once the handler's steps have run.
    enum class Next {
        AnswerSoon,  // post event 368, then the time-out sweep
        AnswerNow,   // answer what is ready at once, then the time-out sweep
        Wait,        // the time-out sweep only
        Done,        // the request was answered or dropped
    };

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
        const auto it = m_waiting.find(key);
        if (it == m_waiting.end()) return;
        for (const auto& pending : it->second) ReplyReqError(*pending, code, text);
        m_waiting.erase(it);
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
        if (!m_waiting.contains(key) && !m_cache.contains(key)) return;
        if (Self().ReadOnUpdate(key, stockId)) PostReplyReady();
    }

    // Whether pred(pending) holds for some waiting request.
    template <class Pred>
    bool AnyWaiting(Pred&& pred) const {
        for (const auto& [key, waiting] : m_waiting) {
            for (const auto& pending : waiting) {
                if (pred(*pending)) return true;
            }
        }
        return false;
    }

    // fn(key, pending) for every waiting request that holds the pull cookie; a cookie of 0 matches nothing.
    template <class Fn>
    void ForEachWaitingWithCookie(int cookie, Fn&& fn) {
        if (cookie == 0 || !IsInitialised()) return;
        for (auto& [key, waiting] : m_waiting) {
            for (const auto& pending : waiting) {
                if (pending->cookie == cookie) fn(key, *pending);
            }
        }
    }

    // The host's date and time text of a time value in the stock's market.
    std::wstring DateTimeText(INT64 stockId, int timeValue) const {
        return HostTimeText(*m_pQuoteData, &IHostQuoteData::FormatDateTimeText, stockId, timeValue);
    }

    // One event answers everything ready; the handler window posts no second one while the first waits.
    void PostReplyReady() { m_msgHandler.PostEvent(MSG_EVENT_REPLY_READY); }

    void ReplyAllReadyReq() {
        const std::uint32_t now = platform::GetTickCount();
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            auto cached = m_cache.find(it->first);
            if (cached == m_cache.end() && Self().ReadForPass(it->first, *it->second.front()))
                cached = m_cache.find(it->first);
            if (cached == m_cache.end()) {
                ++it;
                continue;
            }
            if constexpr (Traits::kSharesReplyText) {
                ReplySharingText(it->first, it->second, cached->second);
            } else {
                for (const auto& pending : it->second) Self().ReplyReqData(*pending, cached->second);
            }
            if constexpr (Traits::kKeepsCache) {
                StampAnswerTime(it->first, now);
            } else {
                m_sharedText.erase(it->first);
                m_cache.erase(cached);
            }
            KeepForReuse(m_waiting.extract(it++));
        }
        StopTimeoutSweepWhenIdle();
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
    using PendingList = std::vector<std::unique_ptr<Pending>>;
    using WaitingMap = std::map<Key, PendingList>;
    // The reply text last written for a key's cached record (handlers that share reply texts).
    struct SharedText {
        bool written = false;  // text answers request from source
        Req request;
        Cached source;
        std::string text;
    };
    static constexpr std::size_t kSparePendingLimit = 256;

    Handler& Self() { return static_cast<Handler&>(*this); }

    // A key's requests in arrival order; a request that asks what the one before it asked gets the text
    // written for that one, so a burst of equal requests costs one reply's writing. The last text is kept
    // with the record it was written from, so that the next pass writes nothing while the host's record
    // reads the same and the requests ask the same.
    void ReplySharingText(const Key& key, const PendingList& waiting, const Cached& cached) {
        if (!IsInitialised()) return;
        SharedText& shared = m_sharedText[key];
        if (shared.source != cached) {
            shared.source = cached;
            shared.written = false;
        }
        for (const auto& pending : waiting) {
            if (!shared.written || !Self().SameReply(shared.request, pending->request)) {
                shared.written = Self().WriteReplyText(*pending, cached, shared.text);
                if (!shared.written) continue;
                shared.request = pending->request;
            }
            SendQuoteText(m_pOwner, pending->socket, shared.text);
        }
        if (shared.text.capacity() > kQuoteReplyKeptRoom) m_sharedText.erase(key);
    }

    // A fresh record, from those of answered requests when one is kept.
    std::unique_ptr<Pending> NewPending() {
        if (m_sparePending.empty()) return std::make_unique<Pending>();
        std::unique_ptr<Pending> pending = std::move(m_sparePending.back());
        m_sparePending.pop_back();
        return pending;
    }

    // The key's waiting vector, its entry made from the one kept from the last answer when there is one.
    PendingList& WaitingOf(const Key& key) {
        if (const auto it = m_waiting.find(key); it != m_waiting.end()) return it->second;
        if (m_spareEntry.empty()) return m_waiting[key];
        m_spareEntry.key() = key;
        return m_waiting.insert(std::move(m_spareEntry)).position->second;
    }

    // Steady traffic allocates nothing per request: the answered key's map entry (with its vector's room) and
    // its records, reset, serve the next requests.
    void KeepForReuse(typename WaitingMap::node_type entry) {
        for (std::unique_ptr<Pending>& pending : entry.mapped()) {
            if (m_sparePending.size() >= kSparePendingLimit) break;
            *pending = Pending{};
            m_sparePending.push_back(std::move(pending));
        }
        entry.mapped().clear();
        if (m_spareEntry.empty()) m_spareEntry = std::move(entry);
    }

    void CheckReqTimeout() {
        if (!m_waiting.empty()) {
            ReplyAllReadyReq();
            const std::uint32_t now = platform::GetTickCount();
            for (auto it = m_waiting.begin(); it != m_waiting.end();) {
                std::erase_if(it->second, [&](const auto& pending) { return TimeOut(*pending, now); });
                it = it->second.empty() ? m_waiting.erase(it) : std::next(it);
            }
        }
        StopTimeoutSweepWhenIdle();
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
            if (m_waiting.contains(it->first) || now - it->second <= kCacheLifeMs) {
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

    void StartTimeoutSweep() {
        if constexpr (Traits::kTimeoutSweepMs == 0) return;
        if (!m_timeoutTimerRunning && !m_waiting.empty())
            m_timeoutTimerRunning = m_timerWnd.StartTimer(Traits::kTimeoutSweepMs, TIMER_EVENT_REQ_TIMEOUT);
    }

    void StopTimeoutSweepWhenIdle() {
        if (!m_waiting.empty() || !m_timeoutTimerRunning) return;
        m_timerWnd.StopTimer(TIMER_EVENT_REQ_TIMEOUT);
        m_timeoutTimerRunning = false;
    }

    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    bool m_cacheTimerRunning = false;
    bool m_timeoutTimerRunning = false;
    WaitingMap m_waiting;  // in arrival order per key
    typename WaitingMap::node_type m_spareEntry;
    std::vector<std::unique_ptr<Pending>> m_sparePending;
    std::map<Key, Cached> m_cache;
    std::map<Key, SharedText> m_sharedText;     // erased with the key's cached record
    std::map<Key, std::uint32_t> m_answerTime;  // GetTickCount of the key's last answer
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;
};
