/*
 * Answers one request for the basic prices of several stocks. CheckRequest refuses bad lists and
 * unknown or unsubscribed stocks, and ReadForPass later builds the items in request order and
 * stores them under the request's own key.
 */
#include "selvane/quote/PluginBatchBasic.h"

#include <utility>
#include <vector>

#include "selvane/quote/HostItems.h"

namespace {

constexpr std::int32_t kSuspendedState = 1;

}  // namespace

// The first stock that is unknown or not subscribed decides the answer; the stocks after it are not looked
// at.
QuoteError CPluginBatchBasic::CheckRequest(const Req& req) {
    // An empty list and one of 51 stocks both get 404; 50 still pass.
    if (req.ReqArr.empty() || req.ReqArr.size() > BatchBasicTraits::kMaxStocks)
        return {404, errtext::kBadParameters};
    for (const BatchBasic_ReqArrItem& stock : req.ReqArr) {
        const INT64 stockId = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        if (stockId == 0) return {402, errtext::kStockNotFound};
        if (!QuoteData()->IsStockSubscribed(stockId, BatchBasicTraits::kStockSubType))
            return {407, errtext::kStockNotSubscribed};
    }
    return {};
}

// An answer only when every stock could be read.
bool CPluginBatchBasic::ReadForPass(const Key& key, const WaitingReq& waiting) {
    // Items are collected locally, so a stock that cannot be read midway leaves no partial answer
    // behind.
    std::vector<BatchBasic_SubSnapshotArrItem> items;
    items.reserve(waiting.request.ReqArr.size());
    for (const BatchBasic_ReqArrItem& stock : waiting.request.ReqArr) {
        const INT64 stockId = CStockIDCache::GetStockID(stock.StockCode.c_str(), stock.Market);
        HostBatchBasicRecord record{};
        if (!QuoteData()->GetBatchBasic(stockId, &record)) return false;
        BatchBasic_SubSnapshotArrItem& item =
            items.emplace_back(BatchBasicItemOf(*QuoteData(), stockId, record));
        item.Market = stock.Market;
        item.StockCode = stock.StockCode;
        // Replaces the raw state from BatchBasicItemOf with a flag: state 1 gives 1, while 0 or 2
        // gives 0.
        item.Suspension = record.TradeState == kSuspendedState ? 1 : 0;
    }
    AnswerFor(key).SubSnapshotArr = std::move(items);
    return true;
}
