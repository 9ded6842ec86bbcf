#include "selvane/quote/QuotePushSender.h"

#include "common/Utf8.h"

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

// Whether the host could describe the stock is not looked at; of its texts only the code is used.
CQuotePushSender::StockHeader CQuotePushSender::HeaderOf(INT64 stockId) const {
    StockHeader header{kUndescribedMarket, {}};
    wchar_t code[HOST_CODE_UNITS] = {};
    wchar_t name[HOST_NAME_UNITS] = {};
    m_pQuoteData->GetStockInfo(stockId, &header.market, code, name, nullptr, nullptr, nullptr, nullptr);
    code[HOST_CODE_UNITS - 1] = L'\0';
    header.code = WideToUtf8(code);
    return header;
}
