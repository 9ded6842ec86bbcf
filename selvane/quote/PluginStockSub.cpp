#include "selvane/quote/PluginStockSub.h"

#include <string>

#include "selvane/quote/PluginQuoteServer.h"
#include "selvane/quote/QuoteSubTypes.h"
#include "selvane/service/HostResult.h"

namespace {

constexpr int kLowestSubType = 1;
constexpr int kHighestSubType = 14;

}  // namespace

// Kinds outside 1-14 are refused before the host is asked.
template <class Handler, class Traits>
QuoteError CStockSubscription<Handler, Traits>::CheckRequest(const Req& req) {
    if (req.StockSubType < kLowestSubType || req.StockSubType > kHighestSubType)
        return {404, errtext::kBadParameters};
    return {};
}

template <class Handler, class Traits>
auto CStockSubscription<Handler, Traits>::KeyOf(const Pending& pending) -> Key {
    return {pending.stockId, pending.request.StockSubType, pending.socket};
}

// Kind 3 has nothing to subscribe at the host and is a success; the host's refusal of its kind and any other
// failing result are answered to the request.
template <class Handler, class Traits>
auto CStockSubscription<Handler, Traits>::OnQueued(const Key& key, Pending& pending, bool first) -> Next {
    if (first) {
        const Req& req = pending.request;
        const int result = this->Owner()->SubscribeStock(req.StockCode.c_str(), req.Market, req.StockSubType,
                                                         Traits::kSubscribe, pending.socket);
        if (result == Traits::kRefusal) {
            this->FailKey(key, Traits::kRefusalCode, Traits::kRefusalText);
            return Next::Done;
        }
        if (result != 0 && req.StockSubType != STOCK_SUB_NONE) {
            std::string text;
            this->FailKey(key, HostResultToErrCode(result), HostResultToErrDesc(text, result));
            return Next::Done;
        }
        if (result == 0 && Traits::kSubscribe) WarmUp(req);
        this->CacheOf(key);
    }
    return Next::AnswerSoon;
}

// A pull right after subscribing, so that the host has the data soon; its answer matches no request.
template <class Handler, class Traits>
void CStockSubscription<Handler, Traits>::WarmUp(const Req& req) {
    int cookie = 0;
    if (req.StockSubType == STOCK_SUB_RT_DATA) {
        this->Owner()->RequestRTData(&cookie, req.StockCode.c_str(), req.Market);
    } else if (IsKLineSubType(req.StockSubType)) {
        int klType = 0;
        SubTypeToKLType(req.StockSubType - STOCK_SUB_KL_FIRST, klType);
        this->Owner()->RequestKLData(&cookie, req.StockCode.c_str(), req.Market, klType);
    }
}

template <class Handler, class Traits>
void CStockSubscription<Handler, Traits>::ReplyReqData(const Pending& pending, const StockSub_Ret&) {
    StockSub_Ret ret;
    StampReply(ret, pending.request);
    ret.StockSubType = pending.request.StockSubType;
    this->SendReply(pending, ret);
}

template class CStockSubscription<CPluginStockSub, StockSubTraits>;
template class CStockSubscription<CPluginStockUnSub, StockUnSubTraits>;
