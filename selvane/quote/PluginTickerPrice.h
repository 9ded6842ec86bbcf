#pragma once
// Protocol 1012: the latest ticks (single trades) of one stock, at most the number asked for and at most
// 1000. Every request reads the host and is answered in the same call; its ticks serve only the requests
// answered then. Owned by CPluginQuoteServer; window thread.
#include <vector>

#include "selvane/codecs/quote/ProtoTickerPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct TickerPriceTraits : QuoteShapeTraits, RequestRow<1012, CProtoTickerPrice> {
    using Cached = TickerPrice_Ret;
    static constexpr const char* kName = "TickerPrice";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::AnswerUnderOwnProtocol;
    static constexpr bool kKeepsCache = false;
    static constexpr int kStockSubType = 4;
    static constexpr int kMaxTicks = 1000;
};

class CPluginTickerPrice : public CQuoteReqHandler<CPluginTickerPrice, TickerPriceTraits> {
private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::AdmitRequest, QuoteHook::OnQueued, QuoteHook::ReplyReqData};
    bool AdmitRequest(Req& req);
    Next OnQueued(const Key& key, Pending& pending, bool first);
    void ReplyReqData(const Pending& pending, const Cached& cached);

    std::vector<HostTickerRecord> m_buffer;  // reused by every read
};
