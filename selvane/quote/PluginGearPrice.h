#pragma once
// Protocol 1002: the ten order-book levels (gears) of one stock, cut to the number the client asks for.
// A request is answered with the levels cached for the stock even when the host read fails (an empty list
// when none were read yet). Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoGearPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct GearPriceTraits : QuoteShapeTraits, RequestRow<1002, CProtoGearPrice> {
    using Cached = GearPrice_Ret;  // the gear list; Market and StockCode come from each request
    static constexpr const char* kName = "GearPrice";
    static constexpr int kStockSubType = 2;
    static constexpr bool kSharesReplyText = true;
};

class CPluginGearPrice : public CQuoteReqHandler<CPluginGearPrice, GearPriceTraits> {
private:
    friend CQuoteReqHandler;
    static constexpr QuoteHooks kHooks{QuoteHook::ReadOnUpdate, QuoteHook::WriteReplyText,
                                       QuoteHook::SameReply};
    bool ReadOnUpdate(const Key& key, INT64 stockId);
    bool ReadGears(Cached& entry, INT64 stockId);
    bool WriteReplyText(const Pending& pending, const Cached& cached, std::string& text);
    // Every request field the reply takes.
    static bool SameReply(const Req& a, const Req& b) {
        return SameHead(a, b) && a.Num == b.Num && a.Market == b.Market && a.StockCode == b.StockCode;
    }
};
