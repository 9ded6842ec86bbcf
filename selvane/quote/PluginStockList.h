#pragma once
// Protocol 1014: the securities of one market and security type, read from the host, each with the code
// and market of its underlying stock when it has one. Owned by CPluginQuoteServer; window thread.
#include "selvane/codecs/quote/ProtoStockList.h"
#include "selvane/quote/QuoteHostRead.h"

struct StockListTraits : HostReadTraits<1014, CProtoStockList> {
    static constexpr const char* kName = "StockList";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::Drop;
};

class CPluginStockList : public CQuoteHostReadHandler<StockListTraits> {
private:
    Answer ReadHost(const WaitingReq& waiting) override;
    StockList_BasicInfoArrItem ItemOf(const HostStockListItem& host, int market);
};
