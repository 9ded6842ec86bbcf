#include "selvane/quote/PluginBasicPrice.h"

namespace {

constexpr int kPriceSpreadMode = 1;

}  // namespace

// A failed read keeps the record cached earlier, if any: the requests wait for it, an update or 502.
bool CPluginBasicPrice::ReadOnUpdate(const Key& key, INT64 stockId) {
    HostBasicPriceRecord record{};
    if (!QuoteData()->GetBasicPrice(stockId, &record)) return false;
    Answer& body = AnswerFor(key);
    body.Open = record.Open;
    body.LastClose = record.LastClose;
    body.Close = record.CurPrice;
    body.CurPrice = record.CurPrice;
    body.High = record.High;
    body.Low = record.Low;
    body.Volume = record.Volume;
    body.Turnover = record.Turnover;
    body.Time = record.Time;
    body.LotSize = record.LotSize;
    body.PriceSpread = QuoteData()->GetPriceSpread(stockId, record.CurPrice, kPriceSpreadMode);
    return true;
}

// Equal requests in a row get the one text written for the first of them.
void CPluginBasicPrice::ReplyReqData(const WaitingReq& waiting, const Answer& body) {
    BasicPrice_Ret reply = body;
    StampReply(reply, waiting.request);
    SendKeptReply(waiting, reply);
}
