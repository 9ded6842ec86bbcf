#pragma once
// The one shape of the quote request handlers that wait for the host, written once for all of them. A
// handler keeps each request waiting under its key, asks the host once for all requests of a key, answers
// them together from the answer it keeps per key, keeps that answer for 60 s after its last use (where
// Traits::kKeepsAnswers), and answers 502 to what has waited more than 10 s. Event 368 (posted to the
// handler's own message window) answers what is ready; timer 355 sweeps answers and time-outs, timer 354
// expires the kept answers. Everything runs on the plug-in's window thread, with no locks.
//
// A handler derives from CQuoteReqHandler<Traits> and overrides the hooks below that it changes. Traits,
// derived from QuoteShapeTraits and the handler's row of the protocol table, holds its facts: the key its
// requests wait under, the answer kept per key, the protocol and codec, its name in the time-out line,
// whether it looks up a stock, what becomes of an unreadable request, whether it keeps its answers and the
// sweep period. The key is the stock id (Key INT64), a number of each request's own (Key RequestNumber), or
// what Traits::KeyOf(waiting) makes of the waiting request.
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
#include "selvane/quote/QuoteKeptText.h"
#include "selvane/quote/QuoteReply.h"
#include "selvane/service/ErrorReply.h"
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

// The key of handlers whose requests each wait and are answered on their own, in arrival order.
enum class RequestNumber : std::uint64_t {};

// What a quote handler keeps of a waiting request. It never moves while it waits, because the host writes
// the cookie of a pull straight into it.
template <class Req>
struct QuoteReqFields {
    SOCKET socket = INVALID_SOCKET;
    int cookie = 0;  // host cookie of the pull made for this request; 0 = none
    INT64 stockId = 0;
    Req request;
};

// Defaults of the handler facts; a handler's traits derive from it and replace what differs.
struct QuoteShapeTraits {
    using Key = INT64;
    static constexpr bool kNeedsStock = true;  // resolves (Market, StockCode) to a stock id
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerAsRead;
    // A request that names another Protocol is answered 404 with the handler's.
    static constexpr bool kAnswerOtherProtocol = false;
    // false: an answer serves only the requests waiting when it was made.
    static constexpr bool kKeepsAnswers = true;
    static constexpr UINT kTimeoutSweepMs = 500;  // 0: no sweep, every request is answered on its event 368
    // Not 0: the first request of a key checks this kind of subscription and reads as an update does.
    static constexpr int kStockSubType = 0;
};

// found(stock id, stock) for each stock in order; false at the first stock the stock-id cache does not
// know (found has then seen the stocks before it).
template <class Stocks, class Fn>
bool LookUpStocks(const Stocks& stocks, Fn&& found) {
    for (const auto& stock : stocks) {
        const INT64 id = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        if (id == 0) return false;
        found(id, stock);
    }
    return true;
}

template <class Traits>
class CQuoteReqHandler : public CTimerWndInterface, public CMsgHandlerEventInterface {
    // As many as a burst of pipelined requests on a few connections keeps waiting.
    static constexpr std::size_t kKeptRecords = 256;

public:
    using Key = typename Traits::Key;
    using Req = typename Traits::Req;
    using Ret = typename Traits::Ret;
    using Answer = typename Traits::Answer;
    using Codec = typename Traits::Codec;
    using Waiting = CWaitingRequests<QuoteReqFields<Req>, Key, kKeptRecords>;
    using WaitingReq = typename Waiting::WaitingReq;
    using Protocols = typename Traits::Protocols;  // the rows the handler serves and writes

    static constexpr int TIMER_EVENT_REQ_TIMEOUT = Waiting::kSweepTimerEvent;
    static constexpr int TIMER_EVENT_ANSWER_EXPIRE = 354;
    static constexpr int MSG_EVENT_REPLY_READY = 368;
    static constexpr std::uint32_t kRequestTimeoutMs = 10000;  // older than this: 502
    static constexpr std::uint32_t kAnswerLifeMs = 60000;      // after the last use
    static constexpr UINT kAnswerSweepMs = 50;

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
        m_expiryRunning = false;
        m_waiting.Clear();
        m_answers.clear();
    }

    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket) {
        if (protocol != Traits::kProtocol || socket == INVALID_SOCKET || !IsInitialised()) return;
        std::unique_ptr<WaitingReq> waiting = m_waiting.NewWaitingReq();
        waiting->socket = socket;
        Req& req = waiting->request;
        Codec codec(&req, nullptr);
        if (!codec.ParseReqJson(request)) {
            if constexpr (Traits::kUnreadable == UnreadableRequest::Drop) return;
            if constexpr (Traits::kUnreadable == UnreadableRequest::AnswerUnderOwnProtocol)
                req.Protocol = Traits::kProtocol;
            ReplyReqError(*waiting, 404, errtext::kBadParameters);
            return;
        }
        if (req.Protocol != Traits::kProtocol) {
            if constexpr (Traits::kAnswerOtherProtocol) {
                req.Protocol = Traits::kProtocol;
                ReplyReqError(*waiting, 404, errtext::kBadParameters);
            }
            return;
        }
        if (!AdmitRequest(req)) return;
        if constexpr (Traits::kNeedsStock) {
            waiting->stockId = CStockIDCache::GetStockID(req.StockCode.c_str(), req.Market);
            if (waiting->stockId == 0) {
                ReplyReqError(*waiting, 402, errtext::kStockNotFound);
                return;
            }
        }
        if (const QuoteError error = CheckRequest(req); error.code != 0) {
            ReplyReqError(*waiting, error.code, error.text);
            return;
        }
        if (!PrepareRequest(*waiting)) return;
        const Key key = KeyOf(*waiting);
        const bool first = !m_waiting.HasUnder(key);
        WaitingReq& queued = m_waiting.Add(std::move(waiting), key);
        switch (OnQueued(key, queued, first)) {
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
                                   [socket](const WaitingReq& waiting) { return waiting.socket == socket; });
            if (!m_waiting.HasUnder(key)) KeepAnswerExpiring(key);
        });
    }

    void OnTimeEvent(int event) override {
        const auto batch = BatchSends(m_pOwner);
        if (event == TIMER_EVENT_ANSWER_EXPIRE) {
            ExpireAnswers();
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

protected:
    // What SetQuoteReqData does once the handler's steps have run.
    enum class Next {
        AnswerSoon,  // post event 368, then the time-out sweep
        AnswerNow,   // answer what is ready at once, then the time-out sweep
        Wait,        // the time-out sweep only
        Done,        // the request was answered or dropped
    };

    // The hooks, in the order a request meets them.
    // False: drop the request without a reply (before the stock is looked up).
    virtual bool AdmitRequest(Req&) { return true; }
    // An error code answers the request (after the stock).
    virtual QuoteError CheckRequest(const Req&) { return {}; }
    // The handler's own lookups or host step before the request is keyed; false: it answered or dropped
    // the request.
    virtual bool PrepareRequest(WaitingReq&) { return true; }
    // The handler's host steps for a request queued under key, the key's first when first.
    virtual Next OnQueued([[maybe_unused]] const Key& key, [[maybe_unused]] WaitingReq& waiting,
                          [[maybe_unused]] bool first) {
        if constexpr (Traits::kStockSubType != 0) {
            if (first) {
                if (!RequireSubscription(key, waiting.stockId, Traits::kStockSubType)) return Next::Done;
                ReadOnUpdate(key, waiting.stockId);
            }
        }
        return Next::AnswerSoon;
    }
    // A host update's read of a watched key; true: answer what waits.
    virtual bool ReadOnUpdate(const Key&, INT64) { return false; }
    // A waiting key without an answer, on every pass that answers: true once it made its answer.
    virtual bool ReadForPass(const Key&, const WaitingReq&) { return false; }
    // The reply to a waiting request from its key's answer.
    virtual void ReplyReqData(const WaitingReq& waiting, const Answer& answer) = 0;
    // Before the 502: the debug line and any host step.
    virtual void OnTimedOut(const WaitingReq& waiting) { WriteTimeoutLine(waiting.request); }

    bool IsInitialised() const { return m_pOwner != nullptr && m_pQuoteData != nullptr; }
    CPluginQuoteServer* Owner() const { return m_pOwner; }
    IHostQuoteData* QuoteData() const { return m_pQuoteData; }
    const Answer* FindAnswer(const Key& key) const {
        const auto it = m_answers.find(key);
        return it == m_answers.end() ? nullptr : &it->second.answer;
    }
    // The key's answer, made empty when there is none.
    Answer& AnswerFor(const Key& key) { return m_answers[key].answer; }

    void ReplyReqError(const WaitingReq& waiting, INT64 code, std::string_view text) {
        if (!IsInitialised()) return;
        SendQuoteError<Codec, Ret>(m_pOwner, waiting.socket, waiting.request, code, text);
    }

    void SendReply(const WaitingReq& waiting, Ret& ret) {
        if (IsInitialised()) SendQuoteReply<Codec>(m_pOwner, waiting.socket, ret);
    }

    // The reply a codec set up by the handler writes (for its own settings, such as wanted fields).
    void SendReply(const WaitingReq& waiting, const Ret& ret, Codec& codec) {
        if (IsInitialised()) SendCodecReply(m_pOwner, waiting.socket, ret.Protocol, codec);
    }

    // For handlers whose answer is the reply body: it under the request's header.
    void SendAnswerAsReply(const WaitingReq& waiting, const Answer& answer) {
        Ret reply = answer;
        StampHead(reply, waiting.request);
        SendReply(waiting, reply);
    }

    // The reply through the text kept with the key's answer: a reply equal to the one written last for the
    // key goes as that text, so that a burst of requests that ask the same costs one reply's writing.
    void SendKeptReply(const WaitingReq& waiting, const Ret& reply) {
        const auto kept = m_answers.find(waiting.IndexValue());
        if (!IsInitialised() || kept == m_answers.end()) return;
        if (const std::string* text = kept->second.text.TextOf(reply))
            SendQuoteText(m_pOwner, waiting.socket, *text);
    }

    // Answers every waiting request of the key with the error and forgets them.
    void FailKey(const Key& key, INT64 code, std::string_view text) {
        m_waiting.ForEachUnder(key, [&](const WaitingReq& waiting) { ReplyReqError(waiting, code, text); });
        m_waiting.EraseUnder(key);
    }

    // False (after answering the key 407) when no connection holds that kind of subscription for the stock.
    bool RequireSubscription(const Key& key, INT64 stockId, int stockSubType) {
        if (m_pQuoteData->IsStockSubscribed(stockId, stockSubType)) return true;
        FailKey(key, 407, errtext::kStockNotSubscribed);
        return false;
    }

    // A host update of a key that a request waits for or that has an answer: read it again and answer.
    void RefreshWatched(const Key& key, INT64 stockId, int stockSubType) {
        if (stockId == 0 || !IsInitialised() || !m_pQuoteData->IsStockSubscribed(stockId, stockSubType))
            return;
        if (!m_waiting.HasUnder(key) && !m_answers.contains(key)) return;
        if (ReadOnUpdate(key, stockId)) PostReplyReady();
    }

    // Whether pred(waiting) holds for some waiting request.
    template <class Pred>
    bool AnyWaiting(Pred&& pred) const {
        bool found = false;
        m_waiting.ForEachFiled(
            [&](const Key&, const WaitingReq& waiting) { found = found || pred(waiting); });
        return found;
    }

    // fn(key, waiting) for every waiting request that holds the pull cookie; a cookie of 0 matches nothing.
    template <class Fn>
    void ForEachWaitingWithCookie(int cookie, Fn&& fn) {
        if (cookie == 0 || !IsInitialised()) return;
        m_waiting.ForEachFiled([&](const Key& key, WaitingReq& waiting) {
            if (waiting.cookie == cookie) fn(key, waiting);
        });
    }

    // One event answers everything ready; the handler window posts no second one while the first waits.
    void PostReplyReady() { m_msgHandler.PostEvent(MSG_EVENT_REPLY_READY); }

    void ReplyAllReadyReq() {
        const std::uint32_t now = platform::GetTickCount();
        m_waiting.ForEachIndexValue([&](const Key& key) {
            auto kept = m_answers.find(key);
            if (kept == m_answers.end() && ReadForPass(key, *m_waiting.FirstUnder(key)))
                kept = m_answers.find(key);
            if (kept == m_answers.end()) return;
            m_waiting.ForEachUnder(
                key, [&](const WaitingReq& waiting) { ReplyReqData(waiting, kept->second.answer); });
            kept->second.text.ReleaseLargeRoom();
            if constexpr (Traits::kKeepsAnswers) {
                StampLastUse(kept->second, now);
            } else {
                m_answers.erase(kept);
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
    // What the handler keeps under a key: the answer, the text of the last reply written from it, and when
    // it was last used (once it expires).
    struct KeptAnswer {
        Answer answer;
        CKeptText<Codec> text;
        bool expiring = false;
        std::uint32_t lastUse = 0;  // GetTickCount, while expiring
    };

    Key KeyOf(const WaitingReq& waiting) {
        if constexpr (requires { Traits::KeyOf(waiting); }) {
            return Traits::KeyOf(waiting);
        } else if constexpr (std::is_same_v<Key, RequestNumber>) {
            m_lastNumber = RequestNumber{static_cast<std::uint64_t>(m_lastNumber) + 1};
            return m_lastNumber;
        } else {
            static_assert(std::is_same_v<Key, INT64>,
                          "a key other than the stock id or a request number "
                          "is made by Traits::KeyOf");
            return waiting.stockId;
        }
    }

    void CheckReqTimeout() {
        if (!m_waiting.empty()) {
            ReplyAllReadyReq();
            const std::uint32_t now = platform::GetTickCount();
            m_waiting.ForEachIndexValue([&](const Key& key) {
                m_waiting.EraseIfUnder(key, [&](const WaitingReq& waiting) { return TimeOut(waiting, now); });
            });
        }
        m_waiting.StopSweepWhenIdle();
    }

    // True (after the debug line and the 502) when the request has waited too long.
    bool TimeOut(const WaitingReq& waiting, std::uint32_t now) {
        if (!waiting.WaitedLonger(now, kRequestTimeoutMs)) return false;
        OnTimedOut(waiting);
        ReplyReqError(waiting, 502, errtext::kRequestTimeout);
        return true;
    }

    // A key that requests still wait for keeps its answer, so only an answer no request waits for expires.
    void ExpireAnswers() {
        const std::uint32_t now = platform::GetTickCount();
        bool expiring = false;
        for (auto it = m_answers.begin(); it != m_answers.end();) {
            const KeptAnswer& kept = it->second;
            if (!kept.expiring || m_waiting.HasUnder(it->first) ||
                !LongerThan(kept.lastUse, now, kAnswerLifeMs)) {
                expiring = expiring || kept.expiring;
                ++it;
                continue;
            }
            it = m_answers.erase(it);
        }
        if (!expiring && m_expiryRunning) {
            m_timerWnd.StopTimer(TIMER_EVENT_ANSWER_EXPIRE);
            m_expiryRunning = false;
        }
    }

    void StampLastUse(KeptAnswer& kept, std::uint32_t now) {
        kept.expiring = true;
        kept.lastUse = now;
        if (!m_expiryRunning)
            m_expiryRunning = m_timerWnd.StartTimer(kAnswerSweepMs, TIMER_EVENT_ANSWER_EXPIRE);
    }

    // An answer made for requests that went away unanswered still expires.
    void KeepAnswerExpiring(const Key& key) {
        const auto kept = m_answers.find(key);
        if (kept != m_answers.end() && !kept->second.expiring)
            StampLastUse(kept->second, platform::GetTickCount());
    }

    CPluginQuoteServer* m_pOwner = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    bool m_expiryRunning = false;
    CTimerMsgWndEx m_timerWnd;
    CMsgHandler m_msgHandler;
    Waiting m_waiting{m_timerWnd, Traits::kTimeoutSweepMs};  // by key, in arrival order per key
    std::map<Key, KeptAnswer> m_answers;
    RequestNumber m_lastNumber{};
};
