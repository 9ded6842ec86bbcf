#pragma once
// The request-handler shape for protocols that one host request per client request answers: the request
// asks the host itself, waits under the cookie the host gave it, and is answered from what the host
// delivers for that cookie, or 502 once it has waited 10 s. Window thread.
//
// A handler derives from CQuoteHostRequestHandler<Traits> with Traits derived from HostRequestTraits<its
// protocol, its codec, the host's record>, overrides AskHost and AnswerOf, and may override SendAnswer,
// OnTimedOut and the hooks of CQuoteReqHandler that run before the host is asked (CheckRequest and the like).
// The server hands it the host's answers through OnQuoteReqResult.
#include <cstdint>

#include "selvane/quote/QuoteReqHandler.h"
#include "selvane/service/ProtocolTable.h"

// What the host delivered for a cookie, made into the reply body of the request it answers.
template <class Ret>
struct HostRequestAnswer {
    std::uint64_t asked = 0;  // the Sequence() of that request
    Ret body;
};

template <int kNumber, class Codec, class HostRecordOfAnswer>
struct HostRequestTraits : QuoteShapeTraits, RequestRow<kNumber, Codec> {
    using Key = int;  // the host's cookie
    using Answer = HostRequestAnswer<typename Codec::RetRecord>;
    using HostRecord = HostRecordOfAnswer;
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsAnswers = false;
    // Two requests that the host gave one cookie cannot both be answered. true: the later displaces the one
    // waiting, which is answered as failed at once; false: the first keeps the cookie, and the later is
    // answered as failed when the host answers.
    static constexpr bool kEqualCookieDisplaces = false;

    template <class Fields>
    static Key KeyOf(const Fields& waiting) {
        return waiting.cookie;
    }
};

template <class Traits>
class CQuoteHostRequestHandler : public CQuoteReqHandler<Traits> {
    using Shape = CQuoteReqHandler<Traits>;

public:
    using typename Shape::Answer;
    using typename Shape::Key;
    using typename Shape::Ret;
    using typename Shape::WaitingReq;
    using HostRecord = typename Traits::HostRecord;

    // The host's answer under a cookie; one that no request waits for changes nothing.
    void OnQuoteReqResult(int cookie, const HostRecord* records, int count) {
        const WaitingReq* asked = nullptr;
        this->ForEachWaitingWithCookie(cookie, [&](const Key&, const WaitingReq& waiting) {
            if (asked == nullptr) asked = &waiting;
        });
        if (asked == nullptr) return;
        Answer& answer = this->AnswerFor(cookie);
        answer.asked = asked->Sequence();
        answer.body = AnswerOf(*asked, records, count);
        this->ReplyAllReadyReq();
    }

protected:
    using typename Shape::Next;

    // Asks the host for the request: the cookie it gave, or 0 once the handler has answered or dropped the
    // request.
    virtual int AskHost(const WaitingReq& waiting) = 0;
    // The reply body of the host's records for the request.
    virtual Ret AnswerOf(const WaitingReq& waiting, const HostRecord* records, int count) = 0;
    // The reply once its body is made: under the request's header.
    virtual void SendAnswer(const WaitingReq& waiting, Ret& ret) { this->SendReply(waiting, ret); }
    // No debug line, the host is not told.
    void OnTimedOut(const WaitingReq&) override {}

private:
    bool PrepareRequest(WaitingReq& waiting) final {
        const int cookie = AskHost(waiting);
        if (cookie == 0) return false;
        if constexpr (Traits::kEqualCookieDisplaces) this->FailKey(cookie, 400, errtext::kRequestFailed);
        waiting.cookie = cookie;
        return true;
    }

    Next OnQueued(const Key&, WaitingReq&, bool) final { return Next::Wait; }

    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) final {
        if (waiting.Sequence() != answer.asked) {
            this->ReplyReqError(waiting, 400, errtext::kRequestFailed);
            return;
        }
        Ret ret = answer.body;
        StampHead(ret, waiting.request);
        SendAnswer(waiting, ret);
    }
};
