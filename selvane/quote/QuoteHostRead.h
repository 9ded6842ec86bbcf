#pragma once
// The request-handler shape for protocols answered from a synchronous host read: each request waits only
// for the event 368 its arrival posts, and that pass reads the host for every waiting request in arrival
// order and answers it, with its data or with the error the read gave. No time-out, no cache.
//
// A handler derives from CQuoteHostReadHandler<Handler, Traits> with Traits derived from HostReadTraits<its
// protocol, its codec>, and
// adds Answer ReadHost(const Pending&); it may add the hooks of CQuoteReqHandler that run before a request
// is queued (AdmitRequest and the like, named in its kHooks beside this shape's kHooks), OnStockFound(INT64,
// const QuoteStockItem&) to see the stocks of a request for several, and SendAnswer(const Pending&, Ret&) for
// a reply of its own form. It names those three in `static constexpr HostReadHooks kHostReadHooks`, which
// this shape checks at compile time as CQuoteReqHandler checks kHooks (selvane/service/HandlerHooks.h).
// Window thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "selvane/codecs/quote/QuoteItemRecords.h"
#include "selvane/quote/QuoteReqHandler.h"
#include "selvane/service/HandlerHooks.h"
#include "selvane/service/ProtocolTable.h"

// What one host read gives a request: an error, or the reply body.
template <class Ret>
struct HostReadAnswer {
    QuoteError error;
    Ret body;
};

// The hooks of this shape (see the list above), for a handler's kHostReadHooks.
enum class HostReadHook {
    ReadHost,
    OnStockFound,
    SendAnswer,
};
// SendAnswer is the last hook.
inline constexpr std::size_t kHostReadHookCount = static_cast<std::size_t>(HostReadHook::SendAnswer) + 1;
using HostReadHooks = HookSet<HostReadHook>;

template <int kNumber, class Codec>
struct HostReadTraits : QuoteShapeTraits, RequestRow<kNumber, Codec> {
    using Key = std::uint64_t;  // a sequence number per request: the keys keep the arrival order
    using Cached = HostReadAnswer<typename Codec::RetRecord>;
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsCache = false;
    static constexpr UINT kTimeoutSweepMs = 0;
};

// found(stock id, stock) for each stock of a request in order; false at the first stock the stock-id cache
// does not know (found has then seen the stocks before it).
template <class Fn>
bool LookUpStocks(const std::vector<QuoteStockItem>& stocks, Fn&& found) {
    for (const QuoteStockItem& stock : stocks) {
        const INT64 id = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        if (id == 0) return false;
        found(id, stock);
    }
    return true;
}

template <class Handler, class Traits>
class CQuoteHostReadHandler : public CQuoteReqHandler<Handler, Traits> {
    using Shape = CQuoteReqHandler<Handler, Traits>;

public:
    using typename Shape::Key;
    using typename Shape::Pending;
    using typename Shape::Ret;
    using Answer = HostReadAnswer<Ret>;

    ~CQuoteHostReadHandler() override {
        RequireHooksAsNamed<CQuoteHostReadHandler, HostReadHook, kHostReadHookCount>();
    }

    // Whether the hook is as Handler::kHostReadHooks names it: a named hook Handler's own, of exactly the
    // form this shape calls; any other the default here (or absent, where there is none).
    template <HostReadHook kHook>
    static consteval bool HookAsNamedBy() {
        using H = Handler;
        using HostRead = CQuoteHostReadHandler;
        const bool named = H::kHostReadHooks.Has(kHook);
        if constexpr (kHook == HostReadHook::ReadHost) {
            return HookAsNamed(
                named, !requires { &H::ReadHost; },
                requires { static_cast<Answer (H::*)(const Pending&)>(&H::ReadHost); });
        } else if constexpr (kHook == HostReadHook::OnStockFound) {
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::OnStockFound), decltype(&HostRead::OnStockFound)>;
                },
                requires { static_cast<void (H::*)(INT64, const QuoteStockItem&)>(&H::OnStockFound); });
        } else {
            static_assert(kHook == HostReadHook::SendAnswer);
            return HookAsNamed(
                named,
                requires {
                    requires std::is_same_v<decltype(&H::SendAnswer), decltype(&HostRead::SendAnswer)>;
                },
                requires { static_cast<void (H::*)(const Pending&, Ret&)>(&H::SendAnswer); });
        }
    }

protected:
    friend Shape;
    using Next = typename Shape::Next;

    static constexpr QuoteHooks kHooks{QuoteHook::CheckRequest, QuoteHook::KeyOf, QuoteHook::OnQueued,
                                       QuoteHook::ReadForPass, QuoteHook::ReplyReqData};
    static constexpr HostReadHooks kHostReadHooks{};
    // A request for several stocks is answered 402 at the first stock the stock-id cache does not know;
    // OnStockFound(id, stock) sees each stock before it.
    QuoteError CheckRequest(const typename Shape::Req& req) {
        if constexpr (requires { req.StockArr; }) {
            const bool known = LookUpStocks(req.StockArr, [this](INT64 id, const QuoteStockItem& stock) {
                static_cast<Handler&>(*this).OnStockFound(id, stock);
            });
            if (!known) return {402, errtext::kStockNotFound};
        }
        return {};
    }
    void OnStockFound(INT64, const QuoteStockItem&) {}

    Key KeyOf(const Pending&) { return ++m_lastKey; }
    Next OnQueued(const Key&, Pending&, bool) { return Next::AnswerSoon; }

    bool ReadForPass(const Key& key, const Pending& pending) {
        this->CacheOf(key) = static_cast<Handler&>(*this).ReadHost(pending);
        return true;
    }

    void ReplyReqData(const Pending& pending, const Answer& answer) {
        if (answer.error.code != 0) {
            this->ReplyReqError(pending, answer.error.code, answer.error.text);
            return;
        }
        Ret ret = answer.body;
        StampHead(ret, pending.request);
        static_cast<Handler&>(*this).SendAnswer(pending, ret);
    }

    void SendAnswer(const Pending& pending, Ret& ret) { this->SendReply(pending, ret); }

private:
    Key m_lastKey = 0;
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
