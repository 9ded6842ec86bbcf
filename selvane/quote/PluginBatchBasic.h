#pragma once
// Protocol 1023: the basic prices of 1 to 50 stocks, each subscribed for basic prices. A request waits
// until the host's record of every one of its stocks can be read, and is answered in one piece; each
// request reads for itself. Owned by CPluginQuoteServer; window thread.
#include <cstddef>
#include <cstdint>

#include "selvane/codecs/quote/ProtoBatchBasic.h"
#include "selvane/quote/QuoteReqHandler.h"

struct BatchBasicTraits : QuoteShapeTraits, RequestRow<1023, CProtoBatchBasic> {
    using Key = std::uint64_t;      // a sequence number per request
    using Cached = BatchBasic_Ret;  // the items, once all stocks could be read
    static constexpr const char* kName = "BatchBasic";
    static constexpr bool kNeedsStock = false;
    static constexpr bool kKeepsCache = false;
    static constexpr UINT kTimeoutSweepMs = 1000;
    static constexpr int kStockSubType = 1;
    static constexpr std::size_t kMaxStocks = 50;
};

class CPluginBatchBasic : public CQuoteReqHandler<CPluginBatchBasic, BatchBasicTraits> {
private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::CheckRequest, QuoteHook::KeyOf, QuoteHook::OnQueued,
                                       QuoteHook::ReadForPass, QuoteHook::OnTimedOut};
    QuoteError CheckRequest(const Req& req);
    Key KeyOf(const Pending&) { return ++m_lastKey; }
    Next OnQueued(const Key&, Pending&, bool) { return Next::AnswerSoon; }
    bool ReadForPass(const Key& key, const Pending& pending);
    void OnTimedOut(const Pending&) {}  // no debug line

    std::uint64_t m_lastKey = 0;
};
