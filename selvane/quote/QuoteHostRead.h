#pragma once
// The request-handler shape for protocols answered from a synchronous host read: each request waits only
// for the event 368 its arrival posts, and that pass reads the host for every waiting request in arrival
// order and answers it, with its data or with the error the read gave. No time-out, no kept answers.
//
// A handler derives from CQuoteHostReadHandler<Traits> with Traits derived from HostReadTraits<its protocol,
// its codec>, overrides ReadHost, and may override OnStockFound, SendAnswer and the hooks of
// CQuoteReqHandler that run before a request is queued (AdmitRequest and the like). Window thread.
#include <concepts>
#include <cstdint>
#include <string>

#include "selvane/quote/QuoteReqHandler.h"
#include "selvane/service/ProtocolTable.h"

struct QuoteStockItem;

// What one host read gives a request: an error, or the reply body.
template <class Ret>
struct HostReadAnswer {
    QuoteError error;
    Ret body;
};

template <int kNumber, class Codec>
struct HostReadTraits : QuoteShapeTraits, RequestRow<kNumber, Codec> {
    using Key = RequestNumber;
    using Answer = HostReadAnswer<typename Codec::RetRecord>;
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsAnswers = false;
    static constexpr UINT kTimeoutSweepMs = 0;
};

template <class Traits>
class CQuoteHostReadHandler : public CQuoteReqHandler<Traits> {
    using Shape = CQuoteReqHandler<Traits>;

public:
    using typename Shape::Answer;
    using typename Shape::Key;
    using typename Shape::Req;
    using typename Shape::Ret;
    using typename Shape::WaitingReq;

protected:
    // The host's answer to the request.
    virtual Answer ReadHost(const WaitingReq& waiting) = 0;
    // Each stock of a request for several, before the next is looked up.
    virtual void OnStockFound(INT64, const QuoteStockItem&) {}
    // The reply once its body is read: under the request's header.
    virtual void SendAnswer(const WaitingReq& waiting, Ret& ret) { this->SendReply(waiting, ret); }

    // A request for several stocks is answered 402 at the first stock the stock-id cache does not know.
    QuoteError CheckRequest(const Req& req) override {
        if constexpr (requires { req.StockArr; }) {
            const bool known =
                LookUpStocks(req.StockArr, [this](INT64 id, const auto& stock) { OnStockFound(id, stock); });
            if (!known) return {402, errtext::kStockNotFound};
        }
        return {};
    }

    bool ReadForPass(const Key& key, const WaitingReq& waiting) override {
        this->AnswerFor(key) = ReadHost(waiting);
        return true;
    }

    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override {
        if (answer.error.code != 0) {
            this->ReplyReqError(waiting, answer.error.code, answer.error.text);
            return;
        }
        Ret ret = answer.body;
        StampHead(ret, waiting.request);
        SendAnswer(waiting, ret);
    }
};

// A date text of the request for the host: null when the client sent none.
class HostDateArg {
public:
    explicit HostDateArg(const std::string& utf8);
    const wchar_t* get() const { return m_text.empty() ? nullptr : m_text.c_str(); }

private:
    std::wstring m_text;
};

// "%d-%02d-%02d" of a yyyymmdd value, computed in the value's own type (signed or unsigned).
std::string YyyyMmDdText(std::int64_t year, std::int64_t month, std::int64_t day);
template <std::integral T>
std::string YyyyMmDdText(T value) {
    return YyyyMmDdText(static_cast<std::int64_t>(value / 10000),
                        static_cast<std::int64_t>(value / 100 % 100), static_cast<std::int64_t>(value % 100));
}
