#include "selvane/quote/PluginSuspend.h"

#include <map>
#include <string>
#include <utility>

#include "common/Utf8.h"
#include "selvane/quote/HostItems.h"

namespace {

constexpr std::uint64_t kDayBits = 0xFFFFFFFFU;  // the day value is the element's low 32 bits

}  // namespace

// One item per stock of the request, in its order; a stock whose days cannot be read has none. A stock named
// twice appears twice, with the code it was named by last.
CPluginSuspend::Answer CPluginSuspend::ReadHost(const WaitingReq& waiting) {
    const Req& req = waiting.request;
    std::vector<INT64> ids;
    std::map<INT64, std::pair<std::string, std::int32_t>> names;
    LookUpStocks(req.StockArr, [&](INT64 id, const QuoteStockItem& stock) {
        ids.push_back(id);
        names[id] = {stock.StockCode, stock.Market};
    });
    const HostDateArg start(req.start_date);
    const HostDateArg end(req.end_date);
    Answer answer{.error = {}, .body = {{}, req.Cookie, req.StockArr, req.start_date, req.end_date, {}}};
    for (const INT64 id : ids) {
        const auto& [code, market] = names[id];
        answer.body.StockSuspendArr.push_back(
            {.Market = market, .StockCode = code, .SuspendArr = DaysOf(id, start, end)});
    }
    return answer;
}

std::vector<Suspend_SuspendArrItem> CPluginSuspend::DaysOf(INT64 stockId, const HostDateArg& start,
                                                           const HostDateArg& end) {
    INT64* days = nullptr;
    int count = 0;
    std::vector<Suspend_SuspendArrItem> items;
    if (!QuoteData()->GetSuspendDays(stockId, start.get(), end.get(), &days, &count) || days == nullptr)
        return items;
    for (int index = 0; index < count; ++index) {
        const auto day = static_cast<std::int32_t>(static_cast<std::uint64_t>(days[index]) & kDayBits);
        const std::wstring text = HostTimeText(*QuoteData(), &IHostQuoteData::FormatDateText, stockId, day);
        items.push_back({.SuspendDay = days[index], .SuspendTime = WideToUtf8(text.c_str())});
    }
    return items;
}
