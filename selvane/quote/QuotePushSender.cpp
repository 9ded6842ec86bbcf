#include "selvane/quote/QuotePushSender.h"

#include <utility>

#include "selvane/quote/HostItems.h"

namespace {

constexpr int kUndescribedMarket = 1;

}  // namespace

void CQuotePushSender::Init(CPluginQuoteServer* owner, IHostQuoteData* quoteData) {
    if (m_pOwner != nullptr) return;
    m_pOwner = owner;
    m_pQuoteData = quoteData;
}

void CQuotePushSender::UnInit() {
    m_pOwner = nullptr;
    m_pQuoteData = nullptr;
}

// Whether the host could describe the stock is not looked at.
CQuotePushSender::StockHeader CQuotePushSender::HeaderOf(INT64 stockId) const {
    HostStock stock = DescribeStock(*m_pQuoteData, stockId, kUndescribedMarket);
    return {stock.market, std::move(stock.code)};
}
