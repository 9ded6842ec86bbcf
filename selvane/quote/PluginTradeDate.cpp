#include "selvane/quote/PluginTradeDate.h"

// The dates exactly as sent come back with the days; a failed read leaves the days empty.
CPluginTradeDate::Answer CPluginTradeDate::ReadHost(const WaitingReq& waiting) {
    const Req& req = waiting.request;
    Answer answer;
    answer.body.Market = req.Market;
    answer.body.start_date = req.start_date;
    answer.body.end_date = req.end_date;
    const HostDateArg start(req.start_date);
    const HostDateArg end(req.end_date);
    int* dates = nullptr;
    int count = 0;
    QuoteData()->GetTradeDates(req.Market, start.get(), end.get(), &dates, &count);
    for (int index = 0; dates != nullptr && index < count; ++index)
        answer.body.TradeDateArr.push_back(YyyyMmDdText(dates[index]));
    return answer;
}
