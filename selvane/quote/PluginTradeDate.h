#pragma once
// Protocol 1013: the trading days of a market between two dates, read from the host. Owned by
// CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoTradeDate.h"
#include "selvane/quote/QuoteHostRead.h"

struct TradeDateTraits : HostReadTraits<1013, CProtoTradeDate> {
    static constexpr const char* kName = "TradeDate";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::Drop;
};

class CPluginTradeDate : public CQuoteHostReadHandler<TradeDateTraits> {
private:
    Answer ReadHost(const WaitingReq& waiting) override;
};
