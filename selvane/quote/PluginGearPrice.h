#pragma once
// Protocol 1002: the ten order-book levels (gears) of one stock, cut to the number the client asks for.
// A request is answered with the levels kept for the stock even when the host read fails (an empty list
// when none were read yet). Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoGearPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct GearPriceTraits : QuoteShapeTraits, RequestRow<1002, CProtoGearPrice> {
    using Answer = GearPrice_Ret;  // the gear list; Market and StockCode come from each request
    static constexpr const char* kName = "GearPrice";
    static constexpr int kStockSubType = 2;
};

class CPluginGearPrice : public CQuoteReqHandler<GearPriceTraits> {
private:
    bool ReadOnUpdate(const Key& key, INT64 stockId) override;
    bool ReadGears(Answer& entry, INT64 stockId);
    void ReplyReqData(const WaitingReq& waiting, const Answer& answer) override;
};
