#include "selvane/quote/PluginTickerPrice.h"

#include <algorithm>

namespace {

constexpr INT64 kFromFirstSequence = 0;
constexpr INT64 kNoNextSequence = -1;

}  // namespace

// A negative Num gets no reply; more than 1000 asks for 1000.
bool CPluginTickerPrice::AdmitRequest(Req& req) {
    if (req.Num < 0) return false;
    req.Num = std::min(req.Num, TickerPriceTraits::kMaxTicks);
    return true;
}

// Every request asks the host, whether or not others of the stock wait; a failed read (negative count)
// leaves the requests waiting for a later read or their time-out.
CPluginTickerPrice::Next CPluginTickerPrice::OnQueued(const Key& key, Pending& pending, bool) {
    if (!RequireSubscription(key, pending.stockId, TickerPriceTraits::kStockSubType)) return Next::Done;
    const Req& req = pending.request;
    m_buffer.assign(static_cast<std::size_t>(req.Num), HostTickerRecord{});
    const int count = QuoteData()->GetTickerList(pending.stockId, req.Num == 0 ? nullptr : m_buffer.data(),
                                                 req.Num, kFromFirstSequence);
    if (count >= 0) {
        Cached& cached = CacheOf(key);
        cached.Market = req.Market;
        cached.StockCode = req.StockCode;
        cached.NextSequence = kNoNextSequence;
        cached.TickerArr.clear();
        const int kept = std::min(count, req.Num);
        for (int index = 0; index < kept; ++index) {
            cached.TickerArr.push_back(TickerItemOf(m_buffer[static_cast<std::size_t>(index)], req.Market));
        }
    }
    return Next::AnswerNow;
}

// A request answered from the read of another request of the stock still gets no more than its own Num.
void CPluginTickerPrice::ReplyReqData(const Pending& pending, const Cached& cached) {
    TickerPrice_Ret ret;
    StampReply(ret, pending.request);
    ret.NextSequence = cached.NextSequence;
    const std::size_t kept = std::min(cached.TickerArr.size(), static_cast<std::size_t>(pending.request.Num));
    ret.TickerArr.assign(cached.TickerArr.begin(),
                         cached.TickerArr.begin() + static_cast<std::ptrdiff_t>(kept));
    SendReply(pending, ret);
}
