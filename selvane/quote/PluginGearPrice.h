#pragma once
// Protocol 1002: the ten order-book levels (gears) of one stock, cut to the number the client asks for.
// A request is answered with the levels cached for the stock even when the host read fails (an empty list
// when none were read yet). Owned by CPluginQuoteServer; window thread.
#include "selvane/quote/QuoteReqHandler.h"
#include "selvane/service/QuoteProtocols.h"

struct GearPriceTraits : QuoteShapeTraits, QuoteProtocol<1002> {
    using Cached = GearPrice_Ret;  // the gear list; Market and StockCode come from each request
    static constexpr const char* kName = "GearPrice";
    static constexpr int kStockSubType = 2;
};

class CPluginGearPrice : public CQuoteReqHandler<CPluginGearPrice, GearPriceTraits> {
private:
    friend CQuoteReqHandler;
    bool ReadOnUpdate(const Key& key, INT64 stockId);
    bool ReadGears(Cached& entry, INT64 stockId);
    void ReplyReqData(const Pending& pending, const Cached& cached);
};
