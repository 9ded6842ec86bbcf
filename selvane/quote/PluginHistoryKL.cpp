/*
 * Reads the K-lines in one host call and returns them with the request's own values copied into
 * the body, then sends them through a codec that knows which item fields the client wants. Nothing
 * is kept in this class between the two steps: the answer carries the data and the waiting request
 * the field list.
 */
#include "selvane/quote/PluginHistoryKL.h"

#include "common/Utf8.h"
#include "selvane/quote/HistoryKLines.h"
#include "selvane/quote/HostItems.h"

// The request's values go to the host unchecked: their meaning is the host's.
CPluginHistoryKL::Answer CPluginHistoryKL::ReadHost(const WaitingReq& waiting) {
    const Req& req = waiting.request;
    const HostDateArg start(req.start_date);
    const HostDateArg end(req.end_date);
    int hasNext = 0;
    int nextTime = 0;
    HostKLItem* items = nullptr;
    int count = 0;
    Answer answer;
    if (!QuoteData()->GetHistoryKL(req.Market, waiting.stockId, req.KLType, req.RehabType, start.get(),
                                   end.get(), req.MaxKLNum, &hasNext, &nextTime, &items, &count)) {
        answer.error = {400, errtext::kNoLocalData};
        return answer;
    }
    Ret& body = answer.body;
    body.RehabType = req.RehabType;
    body.KLType = req.KLType;
    body.Market = req.Market;
    body.MaxKLNum = req.MaxKLNum;
    body.StockCode = req.StockCode;
    body.start_date = req.start_date;
    body.end_date = req.end_date;
    body.NeedKLData = req.NeedKLData;
    body.HasNext = hasNext;
    // nextTime is used only when the host reports more; otherwise NextKLTime keeps its initial
    // value.
    if (hasNext != 0)
        body.NextKLTime = WideToUtf8(HostDateTimeText(*QuoteData(), waiting.stockId, nextTime).c_str());
    // A successful read with a null array gives an empty list.
    for (int index = 0; items != nullptr && index < count; ++index) {
        FillKLineItem(body.HistoryKLArr.emplace_back(), items[index],
                      HostDateTimeText(*QuoteData(), waiting.stockId, items[index].Time));
    }
    return answer;
}

void CPluginHistoryKL::SendAnswer(const WaitingReq& waiting, Ret& ret) {
    Codec codec(nullptr, &ret);
    codec.SetNeedKLData(ParseNeedKLData(waiting.request.NeedKLData));
    SendReply(waiting, ret, codec);
}
