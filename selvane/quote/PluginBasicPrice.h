#pragma once
// Protocol 1001: the basic price of one stock (open, high, low, close, last close, current price, volume,
// turnover, time, lot size and price step), read from the host once for all requests that wait for the
// stock and kept for 60 s. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct BasicPriceTraits : QuoteShapeTraits, RequestRow<1001, CProtoBasicPrice> {
    using Cached = BasicPrice_Ret;  // the body, in reply form
    static constexpr const char* kName = "BasicPrice";
    static constexpr int kStockSubType = 1;
    static constexpr bool kSharesReplyText = true;
};

class CPluginBasicPrice : public CQuoteReqHandler<CPluginBasicPrice, BasicPriceTraits> {
private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::WriteReplyText,
                                       QuoteHook::SameReply};
    bool ReadOnUpdate(const Key& key, INT64 stockId);
    bool WriteReplyText(const Pending& pending, const Cached& body, std::string& text);
    // Every request field the reply takes.
    static bool SameReply(const Req& a, const Req& b) {
        return SameHead(a, b) && a.Market == b.Market && a.StockCode == b.StockCode;
    }
};
