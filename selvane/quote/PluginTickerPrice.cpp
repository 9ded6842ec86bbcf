#include "selvane/quote/PluginTickerPrice.h"

#include <algorithm>

#include "selvane/quote/HostItems.h"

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
CPluginTickerPrice::Next CPluginTickerPrice::OnQueued(const Key& key, WaitingReq& waiting, bool) {
    if (!RequireSubscription(key, waiting.stockId, TickerPriceTraits::kStockSubType)) return Next::Done;
    const Req& req = waiting.request;
    m_buffer.assign(static_cast<std::size_t>(req.Num), HostTickerRecord{});
    const int count = QuoteData()->GetTickerList(waiting.stockId, req.Num == 0 ? nullptr : m_buffer.data(),
                                                 req.Num, kFromFirstSequence);
    if (count >= 0) {
        Answer& answer = AnswerFor(key);
        answer.Market = req.Market;
        answer.StockCode = req.StockCode;
        answer.NextSequence = kNoNextSequence;
        answer.TickerArr.clear();
        const int kept = std::min(count, req.Num);
        for (int index = 0; index < kept; ++index) {
            answer.TickerArr.push_back(TickerItemOf(m_buffer[static_cast<std::size_t>(index)], req.Market));
        }
    }
    return Next::AnswerNow;
}

// A request answered from the read of another request of the stock still gets no more than its own Num.
void CPluginTickerPrice::ReplyReqData(const WaitingReq& waiting, const Answer& answer) {
    TickerPrice_Ret ret;
    StampReply(ret, waiting.request);
    ret.NextSequence = answer.NextSequence;
    const std::size_t kept = std::min(answer.TickerArr.size(), static_cast<std::size_t>(waiting.request.Num));
    ret.TickerArr.assign(answer.TickerArr.begin(),
                         answer.TickerArr.begin() + static_cast<std::ptrdiff_t>(kept));
    SendReply(waiting, ret);
}
