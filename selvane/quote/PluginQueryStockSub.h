#pragma once
// Protocol 1007: the subscriptions the host keeps for the requesting connection, or for all connections.
// Each request has a key of its own, so every request reads the host's list for itself. Owned by
// CPluginQuoteServer; window thread.
#include <cstdint>

#include "selvane/codecs/quote/ProtoQueryStockSub.h"
#include "selvane/quote/QuoteReqHandler.h"

struct QueryStockSubTraits : QuoteShapeTraits, RequestRow<1007, CProtoQueryStockSub> {
    using Key = std::uint64_t;         // a sequence number per request
    using Cached = QueryStockSub_Ret;  // the list read for the request
    static constexpr const char* kName = "QueryStockSub";
    static constexpr bool kNeedsStock = false;
};

class CPluginQueryStockSub : public CQuoteReqHandler<CPluginQueryStockSub, QueryStockSubTraits> {
private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::KeyOf, QuoteHook::OnQueued, QuoteHook::ReplyReqData};
    Key KeyOf(const Pending& pending);
    Next OnQueued(const Key& key, Pending& pending, bool first);
    void ReplyReqData(const Pending& pending, const Cached& cached);

    std::uint64_t m_lastKey = 0;
};
