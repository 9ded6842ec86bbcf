/*
 * Answers a stock list request with a single synchronous read from the host. ReadHost fetches an
 * array of item pointers for the requested market and type, and ItemOf converts each entry, asking
 * the host again for the underlying stock where there is one.
 */
#include "selvane/quote/PluginStockList.h"

#include <cwchar>

#include "common/Utf8.h"

namespace {

// A fixed wide buffer of the host as UTF-8, never read past its end.
template <std::size_t kUnits>
std::string TextOf(const wchar_t (&buffer)[kUnits]) {
    // wcsnlen stops at kUnits, so a buffer filled to the last unit without a terminator is still
    // converted whole.
    const std::wstring text(buffer, wcsnlen(buffer, kUnits));
    return WideToUtf8(text.c_str());
}

}  // namespace

// The plain "Market" is the one asked for, whatever the items' own markets; a failed read lists nothing.
CPluginStockList::Answer CPluginStockList::ReadHost(const WaitingReq& waiting) {
    const Req& req = waiting.request;
    Answer answer;
    answer.body.Market = req.Market;
    // These starting values matter because the call's result is not checked: if nothing is
    // written, the loop does not run.
    HostStockListItem** items = nullptr;
    int count = 0;
    QuoteData()->GetStockList(req.Market, req.StockType, &items, &count);
    for (int index = 0; items != nullptr && index < count; ++index) {
        // Null entries are skipped, so the reply can hold fewer items than count.
        if (items[index] != nullptr) answer.body.BasicInfoArr.push_back(ItemOf(*items[index], req.Market));
    }
    return answer;
}

StockList_BasicInfoArrItem CPluginStockList::ItemOf(const HostStockListItem& host, int market) {
    StockList_BasicInfoArrItem item;
    item.StockID = host.StockID;
    item.LotSize = host.LotSize;
    item.StockType = host.StockType;
    item.Market = market;
    item.StockName = TextOf(host.StockName);
    item.StockCode = TextOf(host.StockCode);
    item.StockChildType = host.StockChildType;
    item.OwnerStockID = host.OwnerStockID;
    item.ListTime = TextOf(host.ListTime);
    if (host.OwnerStockID != 0) {
        int ownerMarket = 0;
        // Zeroed so that a lookup that writes nothing yields an empty code and market 0.
        wchar_t code[HOST_CODE_UNITS] = {};
        wchar_t name[HOST_NAME_UNITS] = {};
        QuoteData()->GetStockInfo(host.OwnerStockID, &ownerMarket, code, name, nullptr, nullptr, nullptr,
                                  nullptr);
        item.OwnerStockCode = TextOf(code);
        item.OwnerMarketType = ownerMarket;
    }
    return item;
}
