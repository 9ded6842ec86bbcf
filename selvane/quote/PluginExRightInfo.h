#pragma once
// Protocol 1025: the ex-right events (dividends, splits, allotments) of several stocks with their
// adjustment factors, read from the host in one call. The host may answer with events of any stock; each
// gets its market and code from the stocks this handler was ever asked for. Owned by CPluginQuoteServer;
// window thread.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "selvane/codecs/quote/ProtoExRightInfo.h"
#include "selvane/quote/QuoteHostRead.h"

struct ExRightInfoTraits : HostReadTraits<1025, CProtoExRightInfo> {
    static constexpr const char* kName = "ExRightInfo";
    static constexpr UnreadableRequest kUnreadable = UnreadableRequest::Drop;
};

class CPluginExRightInfo : public CQuoteHostReadHandler<ExRightInfoTraits> {
private:
    // Stocks found before an unknown one are still remembered.
    void OnStockFound(INT64 id, const QuoteStockItem& stock) override {
        m_stockNames[id] = {stock.Market, stock.StockCode};
    }
    Answer ReadHost(const WaitingReq& waiting) override;
    ExRightInfo_ExRightInfoArrItem ItemOf(const HostExRightItem& host) const;

    std::map<INT64, std::pair<std::int32_t, std::string>> m_stockNames;  // market and code; never emptied
};
