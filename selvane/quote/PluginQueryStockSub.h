#pragma once
// Protocol 1007: the subscriptions the host keeps for the requesting connection, or for all connections.
// Each request has a key of its own, so every request reads the host's list for itself. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoQueryStockSub.h"
#include "selvane/quote/QuoteReqHandler.h"

struct QueryStockSubTraits : QuoteShapeTraits, RequestRow<1007, CProtoQueryStockSub> {
    using Key = RequestNumber;
    using Answer = QueryStockSub_Ret;  // the list read for the request
    static constexpr const char* kName = "QueryStockSub";
    static constexpr bool kNeedsStock = false;
};

class CPluginQueryStockSub : public CQuoteReqHandler<QueryStockSubTraits> {
private:
    Next OnQueued(const Key& key, WaitingReq& waiting, bool first) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;
};
