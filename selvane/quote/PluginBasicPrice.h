#pragma once
// Protocol 1001: the basic price of one stock (open, high, low, close, last close, current price, volume,
// turnover, time, lot size and price step), read from the host once for all requests that wait for the
// stock and kept for 60 s. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoBasicPrice.h"
#include "selvane/quote/QuoteReqHandler.h"

struct BasicPriceTraits : QuoteShapeTraits, RequestRow<1001, CProtoBasicPrice> {
    using Answer = BasicPrice_Ret;  // the body, in reply form
    static constexpr const char* kName = "BasicPrice";
    static constexpr int kStockSubType = 1;
};

class CPluginBasicPrice : public CQuoteReqHandler<BasicPriceTraits> {
private:
    bool ReadOnUpdate(const Key& key, INT64 stockId) override;
    void ReplyReqData(const WaitingReq& waiting, const Answer& body) override;
};
