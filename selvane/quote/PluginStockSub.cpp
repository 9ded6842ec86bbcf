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
template <class Traits>
QuoteError CStockSubscription<Traits>::CheckRequest(const Req& req) {
    if (req.StockSubType < kLowestSubType || req.StockSubType > kHighestSubType)
        return {404, errtext::kBadParameters};
    return {};
}

// Kind 3 has nothing to subscribe at the host and is a success; the host's refusal of its kind and any other
// failing result are answered to the request.
template <class Traits>
auto CStockSubscription<Traits>::OnQueued(const Key& key, WaitingReq& waiting, bool first) -> Next {
    if (first) {
        const Req& req = waiting.request;
        const int result = this->Owner()->SubscribeStock(req.StockCode.c_str(), req.Market, req.StockSubType,
                                                         Traits::kSubscribe, waiting.socket);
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
        this->AnswerFor(key);
    }
    return Next::AnswerSoon;
}

// A pull right after subscribing, so that the host has the data soon; its answer matches no request.
template <class Traits>
void CStockSubscription<Traits>::WarmUp(const Req& req) {
    int cookie = 0;
    if (req.StockSubType == STOCK_SUB_RT_DATA) {
        this->Owner()->RequestRTData(&cookie, req.StockCode.c_str(), req.Market);
    } else if (IsKLineSubType(req.StockSubType)) {
        int klType = 0;
        SubTypeToKLType(req.StockSubType - STOCK_SUB_KL_FIRST, klType);
        this->Owner()->RequestKLData(&cookie, req.StockCode.c_str(), req.Market, klType);
    }
}

template <class Traits>
void CStockSubscription<Traits>::ReplyReqData(const WaitingReq& waiting, const StockSub_Ret&) {
    StockSub_Ret ret;
    StampReply(ret, waiting.request);
    ret.StockSubType = waiting.request.StockSubType;
    this->SendReply(waiting, ret);
}

template class CStockSubscription<StockSubTraits>;
template class CStockSubscription<StockUnSubTraits>;
